/*
 * Connects the catalogue conversion hooks to methods of the configuration window, so that each
 * conversion runs through RunUnseenConfigWindow. Filling the hooks starts no conversion; the work
 * happens when a hook is called.
 */
#include "shell/maintenance/catalogue_conversions.h"

#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_opening.h"
#include "catalogue/ui/config_slots.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "platform/errors.h"
#include "shell/maintenance/convert_base003.h"

namespace {

// Work is a plain function pointer, so the lambdas passed in must not capture anything.
std::function<void()> Unseen(void (*Work)(TConfigF &))
{
    return [Work] {
        // Checked on each call, not when the hooks are filled, so filling may come before BRSRV
        // and DM are set.
        if (!BRSRV || !DM)
            throw Exception(QStringLiteral("{Преобразования каталога недоступны}"));
        RunUnseenConfigWindow(*BRSRV, DM->Config.Values(), Work);
    };
}

} // namespace

void FillCatalogueConversionHooks()
{
    // The references and the main-profile rewrite save through the record
    // editors, also when no working session registered them.
    RegisterRecordEditors();
    CatalogueConversions &hooks = CatalogueConversionHooks();
    hooks.ConvertCatalogue30To31 = Unseen([](TConfigF &Window) { Window.Convert31AExecute(false); });
    hooks.ExcludeDuplicateObjects = Unseen([](TConfigF &Window) { Window.DeleteDOExecute(false); });
    hooks.CreateSubstitutionRules = Unseen([](TConfigF &Window) { Window.MakeCHLObjectsAExecute(false); });
    hooks.LinkRecordsToObjects = Unseen([](TConfigF &Window) { Window.MakeLinksAExecute(false); });
    hooks.RewriteMainProfiles = Unseen([](TConfigF &Window) { Window.MakeArticulsAExecute(); });
}
