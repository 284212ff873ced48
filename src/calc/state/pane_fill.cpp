/*
 * Copies one yes/no item of the user configuration into the process-wide flags; each call
 * overwrites the flag, whatever it held before.
 */
#include "calc/state/pane_fill.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/process_flags.h"
#include "foundation/xml/ecxml_parser.h"
#include "model/model_tree.h"

void LoadDisablePanesFill()
{
    const TXMLItem *root = Calc().Environment().UserConfigDoc().Root();
    const TXMLItem *item = FindItem(root, QStringLiteral("DisablePanesFill"));
    Flags().DisablePanesFill = item && item->AsBoolean();
}
