// Every slot of the program's hooks structures is filled by the session a
// user works in, or named below with the reason it may stay empty. The
// slots are read from the headers, so a slot added later without a filler
// fails here until the session fills it or the table says why it need not.

#include "user_road_support.h"

#include "app/server_shell_install.h"
#include "app/start_up.h"
#include "calc/datamodule/dmr.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "calc/stored/make_recalc.h"
#include "catalogue/catalogue_hooks.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "data/maintenance/clear_thread.h"
#include "designer/designer_seams.h"
#include "designer/ui/vbm1.h"
#include "designer/ui/rasb_in_f.h"
#include "designer/ui/vbm2.h"
#include "designer/ui/vbm_ms.h"
#include "editor/zk_image_control_f.h"
#include "foundation/process_flags.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "offers/view_offers_hooks.h"
#include "pricing/closing/position_steps.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ctrl_f.h"
#include "reports/custom_functions.h"
#include "reports/report_start.h"
#include "server/brelmox_srv_f.h"
#include "server/server_shell_hooks.h"
#include "shell/help.h"
#include "shell/login_f.h"
#include "shell/main_f.h"
#include "shell/maintenance/convert_base003.h"
#include "shell/maintenance_hooks.h"
#include "shell/panel_session.h"
#include "shell/session_setup.h"
#include "shell/work_session.h"

#include <QAbstractButton>
#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSet>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// --- the slots the sources declare -------------------------------------------

QString WithoutComments(QString Text)
{
    // Lets the dot cross line ends, so a comment block over several lines goes as one match, and
    // the lazy quantifier stops at the first closing mark. A greedy one would run from the first
    // block of a header to its last and take the declarations between them along.
    static const QRegularExpression block(QStringLiteral("/\\*.*?\\*/"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // Stops short of the line end and leaves it in the text, so words on neighbouring lines stay
    // apart once a trailing comment is gone.
    static const QRegularExpression line(QStringLiteral("//[^\\n]*"));
    return Text.remove(block).remove(line);
}

// The end of the bracketed run that opens at Open (its closing character's
// index + 1).
qsizetype Matched(const QString &Text, qsizetype Open, QChar In, QChar Out)
{
    // The scan starts on the opening character itself, so the depth is 1 after the first step, and
    // only a closing character can bring it back to 0. For "{a{b}c}d" with Open at 0, the depth
    // goes 1, 2, 1, 0 and the result is 7, the index of d. Callers that want to stand on the
    // closing character subtract 1.
    int depth = 0;
    for (qsizetype i = Open; i < Text.size(); ++i) {
        if (Text[i] == In)
            ++depth;
        else if (Text[i] == Out && --depth == 0)
            return i + 1;
    }
    // A run that is never closed reaches to the end of the text, so the callers' loops end there
    // instead of scanning the same place again.
    return Text.size();
}

// Source is a path relative to the source root with forward slashes, the form used by the tables
// below and by the include lines. A file that cannot be opened gives an empty text: DeclaredSlots
// reports that as a failure, while FunctionAliases just finds no names in it.
QString SourceText(const QString &Source)
{
    // The macro has to be a string literal, because it is joined to the slash at compile time
    // inside QStringLiteral.
    QFile file(QStringLiteral(BRELMOX_SOURCE_DIR "/") + Source);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return WithoutComments(QString::fromUtf8(file.readAll()));
}

// The names that a source and the project headers it includes give to
// std::function types and to function pointers: a member of such a type is
// a slot as well.
QSet<QString> FunctionAliases(const QString &Source)
{
    // Kept for the life of the process, as many sources include the same headers and the last scan
    // goes through the whole source tree. Without it each header would be read and matched again
    // for every source that reaches it.
    static QMap<QString, QSet<QString>> known;
    // Also answers for a source whose own scan is still running: the placeholder stored below
    // comes back as an empty set and the recursion stops.
    if (const auto found = known.constFind(Source); found != known.constEnd())
        return *found;
    known.insert(Source, {}); // an include cycle ends here
    const QString text = SourceText(Source);
    // Three spellings are known, each with its own capture group. "using Done =
    // std::function<void()>" and "using Done = void (*)(int)" give group 1, "typedef
    // std::function<int(int)> Done;" gives group 2, and "typedef void (*Done)(int);" gives group
    // 3.
    static const QRegularExpression alias(QStringLiteral(
        "\\busing\\s+(\\w+)\\s*=\\s*(?:std::function<|[^;=]*\\(\\s*\\*\\s*\\)\\s*\\()"
        "|\\btypedef\\s+std::function<[^;]*>\\s*(\\w+)\\s*;"
        "|\\btypedef\\s+[^;]*\\(\\s*\\*\\s*(\\w+)\\s*\\)\\s*\\("));
    // Takes only includes in quotes; system and library headers in angle brackets are not
    // followed.
    static const QRegularExpression include(QStringLiteral("#include\\s+\"([^\"]+)\""));
    QSet<QString> aliases;
    for (const QRegularExpressionMatch &match : alias.globalMatch(text)) {
        // The groups belong to alternatives of one pattern, so one of them holds the name in each
        // match and the other two are empty.
        for (int group = 1; group <= 3; ++group)
            if (!match.captured(group).isEmpty())
                aliases << match.captured(group);
    }
    // An include is looked up from the source root only, and one that is not found there is passed
    // over without a failure. The names of a header come with those of the headers it includes in
    // turn, so a member can use an alias declared several includes away.
    for (const QRegularExpressionMatch &match : include.globalMatch(text))
        if (QFile::exists(QStringLiteral(BRELMOX_SOURCE_DIR "/") + match.captured(1)))
            aliases += FunctionAliases(match.captured(1));
    // Replaces the empty placeholder with the full set, so later calls get the real answer from
    // the cache.
    known.insert(Source, aliases);
    return aliases;
}

// The names a declaration declares from From on ("A, B = x, C{y};"), and
// where it ends.
QStringList Declarators(const QString &Text, qsizetype From, qsizetype &End)
{
    // Takes the blanks after the name as well, so the next character to look at is the one that
    // decides: a parenthesis for a function, a comma or semicolon for a plain member, something
    // else for an initialiser.
    static const QRegularExpression name(QStringLiteral("^\\s*(\\w+)\\s*"));
    QStringList names;
    qsizetype i = From;
    while (i < Text.size()) {
        // The pattern is anchored at the start of the piece cut out, so it can only match at i.
        // The 120 characters merely bound how much text is copied for each try.
        const auto declarator = name.match(Text.mid(i, 120));
        if (!declarator.hasMatch())
            break;
        i += declarator.capturedEnd();
        // The name has been read but not yet added to the list, so leaving the loop from this
        // branch drops it. "Callback Find(int id) const;" therefore declares no slot.
        if (i < Text.size() && Text[i] == u'(') {
            // A function returning such a type: no slot, up to its end.
            i = Matched(Text, i, u'(', u')');
            // Passes over what may stand between the parameter list and the end, such as const or
            // override, until the semicolon or the opening brace of an inline body.
            while (i < Text.size() && Text[i] != u';' && Text[i] != u'{')
                ++i;
            // With an inline body the position ends on its closing brace. The caller's loop then
            // steps past it, and nothing inside the body is taken for a member.
            if (i < Text.size() && Text[i] == u'{')
                i = Matched(Text, i, u'{', u'}') - 1;
            break;
        }
        names << declarator.captured(1);
        // Skip an initialiser up to the next declarator or the end.
        while (i < Text.size() && Text[i] != u',' && Text[i] != u';') {
            // Braces and parentheses are jumped over whole, because a comma inside them does not
            // separate declarators. In "A = [](int a, int b) { return a; }, B;" the scan skips the
            // parameter list and the body, stops at the comma after the brace, and so finds A and
            // B.
            if (Text[i] == u'{')
                i = Matched(Text, i, u'{', u'}');
            else if (Text[i] == u'(')
                i = Matched(Text, i, u'(', u')');
            else
                ++i;
        }
        if (i >= Text.size() || Text[i] == u';')
            break;
        ++i;
    }
    // End is left on the semicolon or on the closing brace, not behind it: the caller puts it in
    // its own loop variable, which the loop then raises by one. When no name follows the type, End
    // equals From.
    End = i;
    return names;
}

// The public slots of each struct and class of a source, by the type's name:
// members of std::function types, written out or by an alias, and function
// pointers.
QMap<QString, QStringList> DeclaredSlots(const QString &Source)
{
    // The scan works on plain text with patterns and not on a parsed tree, so it relies on the
    // sources' usual way of writing declarations. Comments are gone by now, so a slot that is only
    // mentioned in one is not counted.
    const QString text = SourceText(Source);
    // A wrong path in a table would otherwise look like a header with no slots. The expectation
    // does not stop the function, which then goes on and returns an empty map.
    EXPECT_FALSE(text.isEmpty()) << qPrintable(Source);
    const QSet<QString> aliases = FunctionAliases(Source);
    // A nested type defined outside its holder goes by its whole name ("Holder::Part").
    static const QRegularExpression type(
        QStringLiteral("\\b(struct|class)\\s+((?:\\w+::)*\\w+)\\s*(?:final\\s*)?(?::(?!:)[^{;]*)?\\{"));
    // The look-ahead refuses a second colon, so a scope such as "public::" is not read as a label.
    // "public slots:" captures "public" and opens the section, while the signals labels capture a
    // word other than "public" and close it.
    static const QRegularExpression access(
        QStringLiteral("^\\s*(public|private|protected|signals|Q_SIGNALS)(?:\\s+(?:slots|Q_SLOTS))?\\s*:(?!:)"));
    // A type named plainly or within its scope ("Holder::Callback").
    static const QRegularExpression word(QStringLiteral("^(?:const\\s+)?(?:\\w+::)*(\\w+)\\s+(?=\\w)"));
    // Matches from the opening parenthesis of "void (*Done)(int);" and captures Done. The second
    // parenthesis is required, since it tells a pointer to a function from a bracketed pointer.
    static const QRegularExpression pointer(QStringLiteral("^\\(\\s*\\*\\s*(\\w+)\\s*\\)\\s*\\("));
    QMap<QString, QStringList> found;
    // The search for the next type goes on right after the opening brace, so a type nested in
    // another is matched on its own and listed under its plain name. Forward declarations lack the
    // brace and do not match. An enum class does match, but it starts as not public and holds no
    // members, so it adds nothing.
    for (const QRegularExpressionMatch &match : type.globalMatch(text)) {
        const qsizetype open = match.capturedEnd() - 1;
        // Index of the closing brace of the body, which the loop below stops before.
        const qsizetype end = Matched(text, open, u'{', u'}') - 1;
        // The language's default access before the first label: public in a struct, private in a
        // class.
        bool shown = match.captured(1) == QLatin1String("struct");
        // Slots outside a public section are dropped. A type without public slots gets no entry in
        // the map, and the test of the slot holders relies on that, as it takes each key for a
        // holder. Two types of one name in the same source share one entry, with their slots
        // joined.
        const auto add = [&](const QStringList &Names) {
            if (shown && !Names.isEmpty())
                found[match.captured(2)] << Names;
        };
        // Only the body's own level: no member function bodies, no nested
        // types, no parameter lists.
        for (qsizetype i = open + 1; i < end; ++i) {
            // True when i is at the start of a word and not within a name or behind a scope mark.
            // Without it an alias Callback would also be found in the tail of "MyCallback x".
            // Reading i - 1 is within range, as i starts one past the opening brace.
            const bool wordStart = !text[i - 1].isLetterOrNumber() && text[i - 1] != u'_' && text[i - 1] != u':';
            if (text[i] == u'{') {
                // Jumps over a function body, a nested type or a braced initialiser, and stands on
                // its closing brace so that the loop's own step leaves it.
                i = Matched(text, i, u'{', u'}') - 1;
            } else if (text[i] == u'(') {
                // Tested before the parentheses are skipped, as a function pointer's name is
                // inside the first pair. For "void (*Done)(int);" Done is added, then "(*Done)" is
                // jumped over, and the next turn jumps over "(int)".
                if (const auto member = pointer.match(text.mid(i, 120)); member.hasMatch())
                    add({member.captured(1)});
                i = Matched(text, i, u'(', u')') - 1;
            } else if (const auto label = access.match(text.mid(i, 24)); label.hasMatch() && wordStart) {
                // Holds until the next label of the same body. The step after it lands on the
                // colon.
                shown = label.captured(1) == QLatin1String("public");
                i += label.capturedEnd() - 1;
            } else if (text.mid(i, 14) == QLatin1String("std::function<") && wordStart) {
                // The text "std::function<" has 14 characters, so the angle bracket is at i + 13.
                // Matching from there copes with nested template arguments: for
                // "std::function<void(QList<int>)> A, B;" the scan resumes behind the outer
                // bracket, and Declarators returns A and B.
                const qsizetype after = Matched(text, i + 13, u'<', u'>');
                qsizetype last = after;
                // An alias declared inside the body, "using Done = std::function<void()>;", also
                // comes here but adds nothing: a semicolon follows the type at once, so
                // Declarators finds no name.
                add(Declarators(text, after, last));
                i = last;
            } else if (const auto typed = word.match(text.mid(i, 120));
                       wordStart && typed.hasMatch() && aliases.contains(typed.captured(1))) {
                qsizetype last = i;
                // Reads the names after an alias such as "Callback A, B;". The pattern captures
                // the last part of a scoped name, so "Holder::Callback A;" is looked up as
                // Callback. It wants a blank and another word behind the type, so "QList<Callback>
                // Items;" is not taken for a slot.
                add(Declarators(text, i + typed.capturedEnd(), last));
                i = last;
            }
        }
    }
    return found;
}

// --- where the session is walked --------------------------------------------

// The moments of the road at which slots are looked at: the orders window
// open, the designer open on a new position, the calculation panel over it,
// the catalogue editor open, and the session an automation client connects.
enum class Moment { Orders, Designer, Panel, Catalogue, Automation };

// The live instance of each structure at its moment; none while it is not there.
template <class T> const T *Live();
// Specialisations that take the address of a returned reference never give null, so for them only
// the slot itself can be empty. Those that hand on a window or panel pointer may give null, and
// Has then counts each slot of that type as unfilled. A new structure in the table needs its own
// specialisation here, or its rows do not link.
template <> const DMHooks *Live() { return &TDM::Hooks(); }
template <> const DMCHooks *Live() { return &TDMC::Hooks(); }
template <> const ViewOffersHooks *Live() { return &OffersHooks(); }
template <> const ReportStartHookSet *Live() { return &ReportStartHooks(); }
template <> const CustomFunctionHooks *Live() { return &CustomFunctionSlots(); }
template <> const ConfigSlots *Live() { return &CatalogueSlots(); }
template <> const ServerShellHooks *Live() { return &ServerShell(); }
template <> const MaintenanceHooks *Live() { return &ShellMaintenanceHooks(); }
template <> const CalcHooks *Live() { return &Calc().Hooks; }
template <> const ModelLoaderHooks *Live() { return &ModelLoad().Hooks; }
template <> const ModelFileGlobals *Live() { return &ModelFile(); }
template <> const ClosingHooks *Live() { return &CalcClosingHooks(); }
template <> const DesignerSeams *Live() { return &ClassicSeams(); }
template <> const CatalogueHooks *Live() { return &CatalogueSessionHooks(); }
template <> const ZkImageControlSession *Live() { return &ZkImageControlSessionHooks(); }
template <> const CatalogueConversions *Live() { return &CatalogueConversionHooks(); }
template <> const HelpService *Live() { return &Help(); }
template <> const WorkSession *Live() { return &Session(); }
// The main window's source and the designer's links live inside their windows, so the window is
// tested before the member is reached.
template <> const MainSource *Live() { return mainF ? &mainF->Source() : nullptr; }
template <> const DesignerLinks *Live() { return Form1 ? &Form1->Logic().Links : nullptr; }
template <> const TCtrl *Live() { return CalcPanelForm(); }
template <> const PricingPanel *Live() { return Ctrl; }
template <> const TRasbIn *Live() { return RasbIn; }
template <> const TForm2 *Live() { return Form2; }
template <> const TMainSizeFrm *Live() { return MainSizeFrm; }
template <> const ConfiguratorValues *Live()
{
    // The configurator hands over its values when asked, so they are kept in a static for the
    // returned pointer to stay valid after the call. Each call overwrites them, and a pointer from
    // an earlier call shows the newer values.
    static ConfiguratorValues values;
    // An empty std::function throws when called. Returning null instead makes the row of
    // ConfiguratorValues fail as unfilled next to the row of the Configurator slot.
    if (!TDMC::Hooks().Configurator)
        return nullptr;
    values = TDMC::Hooks().Configurator();
    return &values;
}

// One row of the table. A row has either a Filled check or an Exempt reason: the macros below
// never set both, and Filled is an empty function in an exempt row, so Exempt must be looked at
// before Filled is called.
struct SlotRow {
    // Written as "Type::Slot", the same spelling the scan of the headers produces, because the two
    // lists are compared as text.
    const char *Name;
    // The moment at which the row is checked. An exempt row has one too, but it is not used.
    Moment At = Moment::Orders;
    std::function<bool()> Filled;
    // Why the slot may stay empty; none for a slot the session fills.
    const char *Exempt = nullptr;
};

// T has to be named by the caller, since it cannot be deduced from a lambda. The lambda is then
// converted to the function type.
template <class T> bool Has(const std::function<bool(const T &)> &Slot)
{
    // Looked up at the time of the check and not when the table is built, because the table is a
    // constant made at program start, long before the windows exist.
    const T *live = Live<T>();
    return live && Slot(*live);
}

// Builds the name and the check from the same two words, so they cannot drift apart:
// FILLED(DMHooks, Gauge) is named "DMHooks::Gauge" and tests s.Gauge. As the member is really
// used, a row whose slot has left the header does not compile. The slot must convert to bool,
// which std::function and function pointers do.
#define FILLED_AT(Type, Slot, When) \
    SlotRow { #Type "::" #Slot, When, [] { return Has<Type>([](const Type &s) { return bool(s.Slot); }); } }
// Most structures are filled by the time the orders window is open, so that is the default moment.
// Slots that belong to a later window use FILLED_AT.
#define FILLED(Type, Slot) FILLED_AT(Type, Slot, Moment::Orders)
// Only turns the words into text and does not touch the member, so the compiler accepts a row
// whose slot no longer exists. The test that compares the table with the headers is what finds
// such a row.
#define EXEMPT(Type, Slot, Why) SlotRow { #Type "::" #Slot, Moment::Orders, {}, Why }

// The headers of the hooks structures, and the structures they declare that
// the table covers.
const std::pair<const char *, const char *> HooksStructures[] = {
    {"data/dm/dm_hooks.h", "DMHooks"},
    {"data/dmc/dmc_hooks.h", "DMCHooks"},
    {"offers/view_offers_hooks.h", "ViewOffersHooks"},
    {"reports/report_start.h", "ReportStartHookSet"},
    {"reports/custom_functions.h", "CustomFunctionHooks"},
    {"catalogue/ui/config_slots.h", "ConfigSlots"},
    {"server/server_shell_hooks.h", "ServerShellHooks"},
    {"shell/maintenance_hooks.h", "MaintenanceHooks"},
    {"calc/state/calc_hooks.h", "CalcHooks"},
    {"calc/model_file/model_reader.h", "ModelLoaderHooks"},
    {"calc/model_file/model_file_globals.h", "ModelFileGlobals"},
    {"calc/stored/make_recalc.h", "MakeRecalcHooks"},
    {"pricing/closing/position_steps.h", "ClosingHooks"},
    {"designer/designer_seams.h", "DesignerSeams"},
    {"catalogue/catalogue_hooks.h", "CatalogueHooks"},
    {"editor/zk_image_control_f.h", "ZkImageControlSession"},
    {"shell/maintenance/convert_base003.h", "CatalogueConversions"},
    {"shell/help.h", "HelpService"},
    {"shell/work_session.h", "WorkSession"},
    {"shell/main_f.h", "MainSource"},
    {"shell/login_f.h", "TLoginF"},
    {"designer/designer_window.h", "DesignerLinks"},
    {"pricing/ui/ctrl_f.h", "TCtrl"},
    {"pricing/pricing_panel.h", "PricingPanel"},
    {"designer/ui/rasb_in_f.h", "TRasbIn"},
    {"designer/ui/vbm2.h", "TForm2"},
    {"designer/ui/vbm_ms.h", "TMainSizeFrm"},
    {"data/dmc/dmc_hooks.h", "ConfiguratorValues"},
};

// The other holders of slots, and why the table need not follow their slots.
const char *const MadeForOneRun = "made by its caller for one run, which fills the slots it uses";
// For types with this reason an empty slot is a normal state, so a check that it is filled would
// fail in a healthy session.
const char *const WindowSeam = "a window's test seam: unset, the window's own dialog or default runs";
// This reason depends on IdlePanelCommands, which looks for the handlers of these three types
// while the calculation panel is open. If that function stops testing one of them, the reason no
// longer holds for it.
const char *const PanelCommand = "a command of the calculation panel: the walk checks each has its handler";
const char *const PanelValue = "a value of the calculation panel, read when it calculates; a handler only where "
                               "a change must act at once";
const char *const TableEntry = "an entry of a constant table of its source, made with its functions";
const struct {
    // Path from the source root, with forward slashes. Together with Type it forms the key
    // "path:Type" that the scan of the tree builds, so a holder moved to another file needs its
    // row changed as well.
    const char *Source;
    // The name as the definition spells it. A nested type defined outside its holder carries the
    // scope, as in JointApply::Held, and one defined inside it goes by its plain name.
    const char *Type;
    // Written for the reader; no test looks at its content.
    const char *Why;
} OtherSlotHolders[] = {
    {"calc/document/calc_document.cpp", "DrawingValue", TableEntry},
    {"calc/matlist/mat_list_merge.cpp", "CombineRule", "a combining pass's rule, made with its functions"},
    {"catalogue/bulk_writer.h", "BulkWriter", MadeForOneRun},
    {"catalogue/object_names.h", "ObjectRenamer", MadeForOneRun},
    {"catalogue/services/catalogue_conversion.h", "Options", MadeForOneRun},
    {"catalogue/services/service_log.h", "ServiceLog", MadeForOneRun},
    {"catalogue/sheets/object_import.h", "ObjectImportTarget", MadeForOneRun},
    {"catalogue/sheets/object_import.h", "ObjectImportProgress", MadeForOneRun},
    {"catalogue/sheets/object_sheet.h", "ObjectBlockHooks", MadeForOneRun},
    {"catalogue/sheets/record_sheets.h", "RecordSheetHooks", MadeForOneRun},
    {"data/joint_apply.cpp", "JointApply::Held",
     "the handlers a joint apply takes from a data set while it holds its writes, and gives back"},
    {"catalogue/ui/temp_config_f.h", "TTempConfigF", WindowSeam},
    {"data/dmc/dmc.h", "TDMC", WindowSeam},
    {"data/dm_memory_sets.cpp", "MemorySet", TableEntry},
    {"data/network/http_exchange.h", "HttpExchange", MadeForOneRun},
    {"editor/stp_shtlp.h", "TStpShtlp", "made for each shtulp question by its prompt, which fills its help"},
    {"editor/stp_shtlp.h", "StpShtlpPrompt", "the shtulp question's help, filled by the editor's dialogs"},
    {"foundation/ui/zk_dict_form_f.h", "DictionaryCallbacks", MadeForOneRun},
    {"offers/exchange/offer_batch.h", "OfferBatch", MadeForOneRun},
    {"offers/exchange/offer_exchange.h", "Session", MadeForOneRun},
    {"offers/new_documents.h", "Session", MadeForOneRun},
    {"offers/offer_copy.h", "OfferCopy", MadeForOneRun},
    {"offers/offer_params_change.h", "OfferParamsChange", MadeForOneRun},
    {"offers/offer_recalc.h", "OfferRecalc", MadeForOneRun},
    {"offers/offer_services.h", "OfferServices", MadeForOneRun},
    {"offers/reports/offer_exports.h", "OfferExports", MadeForOneRun},
    {"offers/reports/request_exports.h", "RequestExports", MadeForOneRun},
    {"offers/sum_fitting.h", "Steps", MadeForOneRun},
    {"offers/ui/view_offers_f.h", "TViewOffersF", "the order server's seam: unset, orders store as the window stores them"},
    {"platform/report/export_registry.h", "ReportExportFilterEntry", "an entry of the export registry, made with its maker"},
    {"platform/script/script_tree.h", "ScriptRuntime", MadeForOneRun},
    {"platform/script/script_tree.h", "ScriptBuiltin", "a built-in script function, registered with its handler"},
    {"platform/ui/db_grid.h", "SummaryItem", MadeForOneRun},
    {"platform/ui/report/report_designer.h", "ReportDesignerHooks", MadeForOneRun},
    {"platform/ui/report/report_preview.h", "ReportPreviewHooks", MadeForOneRun},
    {"platform/ui/report/report_printing.h", "ReportPrintJob", MadeForOneRun},
    {"platform/ui/report/template_properties.cpp", "Property", TableEntry},
    {"pricing/accessories/set_all_kompl.h", "ClassicOpenings", MadeForOneRun},
    {"pricing/classic/classic_pages.cpp", "ProfileRemap", MadeForOneRun},
    {"pricing/classic/edge_profile_dialog.h", "EdgeProfileDialog", MadeForOneRun},
    {"pricing/classic/edge_profile_runs.cpp", "RunKind", MadeForOneRun},
    {"pricing/ui/edge_profile_form.h", "TEdgeProfileForm", "made by the session's factory, which fills its help"},
    {"pricing/ui/order_page.h", "OrderPage", MadeForOneRun},
    {"pricing/ui/panel_mirror.h", "SelectorBox", MadeForOneRun},
    {"pricing/ui/panel_mirror.h", "PanelMirror", MadeForOneRun},
    {"pricing/ui/set_all_kompl_f.h", "TSetAllKomplF", WindowSeam},
    {"production/real_waste.h", "RowRunHooks", MadeForOneRun},
    {"platform/dataset/data_set.h", "DataSetEvents",
     "each data set's own; the data modules' handlers are checked on the session below"},
    {"platform/dataset/record_cursor.h", "Key", "made with the index whose order it keeps"},
    {"platform/script/script_class.h", "ScriptMember", "a script class's member, registered with its handlers"},
    {"platform/script/script_host.h", "ScriptHostFunction", "a script function, registered with its handler"},
    {"pricing/catalogue_menus.h", "CatalogueMenuItem", "a catalogue menu's entry, made with its click"},
    {"pricing/panel_controls.h", "PanelAction", PanelCommand},
    {"pricing/panel_controls.h", "PanelButton", PanelCommand},
    {"pricing/panel_controls.h", "PanelSpinButton", PanelCommand},
    {"pricing/panel_controls.h", "PanelCheckBox", PanelValue},
    {"pricing/panel_controls.h", "PanelComboBox", PanelValue},
    {"pricing/panel_controls.h", "PanelEdit", PanelValue},
    {"pricing/panel_controls.h", "PanelRadioGroup", PanelValue},
    {"pricing/panel_controls.h", "PanelSpinEdit", PanelValue},
    {"server/brelmox_srvd_adaptor.h", "Waiting", "a bus call waiting for its turn, made with its work"},
    {"production/session_preparation.h", "SessionPreparationWorld", MadeForOneRun},
    {"production/stored_cut_job_reports.h", "StoredJobReportsView", MadeForOneRun},
    {"production/ui/add_to_man_f.h", "BatchWindowContext", MadeForOneRun},
    {"reports/current_documents.h", "CurrentDocuments",
     "the order server's seams: unset, the message box and the panel's own offer action"},
    {"reports/custom_functions.cpp", "Registration", "a report function's registration, made with its handler"},
    {"reports/report_sources.h", "ReportSourceTables", MadeForOneRun},
    {"server/order_server_worker.h", "OrderServerWorkerSetup", MadeForOneRun},
    {"server/order_server_worker.h", "OrderServerWorker", MadeForOneRun},
    {"server/ui/bm_control_f.h", "ControlPanelSetup", MadeForOneRun},
    {"shell/about_box.h", "TAboutBox", WindowSeam},
    {"shell/login_f.h", "DropDownComboBox", MadeForOneRun},
    {"shell/maintenance/diler_updates_f.h", "TDilerUpdatesF", WindowSeam},
    {"shell/settings_f.h", "Session", MadeForOneRun},
    {"shell/work_session.h", "SessionFactory", "the session's factories, checked by instance below"},
};

// clang-format off
const SlotRow Rows[] = {
    // calc/model_file/model_reader.h
    FILLED(ModelLoaderHooks, MakeRecalc),
    FILLED(ModelLoaderHooks, ClearNewCalc),
    EXEMPT(ModelLoaderHooks, CompareXMLParams, "filled only while the bulk change of order parameters runs"),
    EXEMPT(ModelLoaderHooks, ChangeParamSets, "filled only while the bulk change of order parameters runs"),
    FILLED(ModelLoaderHooks, ObnGUI),
    FILLED(ModelLoaderHooks, OrderParamSet),
    // calc/model_file/model_file_globals.h
    FILLED(ModelFileGlobals, CurrentProgram),
    // calc/state/calc_hooks.h
    FILLED(CalcHooks, AddCalcWarning),
    FILLED(CalcHooks, StoreCalcPanes),
    FILLED(CalcHooks, LoadCurrSpisokInCU),
    FILLED(CalcHooks, RecalRSPK),
    FILLED(CalcHooks, ShowProgress),
    FILLED(CalcHooks, SetProgress),
    FILLED(CalcHooks, HideProgress),
    FILLED(CalcHooks, RefreshCalcBase),
    // calc/stored/make_recalc.h
    EXEMPT(MakeRecalcHooks, recprofiles, "filled only while the real-waste form recalculates an order with its offcuts"),
    // catalogue/catalogue_hooks.h
    FILLED(CatalogueHooks, ShowHelpByID),
    FILLED(CatalogueHooks, ClientID),
    FILLED(CatalogueHooks, ServerName),
    FILLED(CatalogueHooks, BaseNumber),
    FILLED(CatalogueHooks, EditUser),
    FILLED(CatalogueHooks, EditStatus),
    FILLED(CatalogueHooks, HttpGet),
    FILLED(CatalogueHooks, ProgramBuild),
    FILLED(CatalogueHooks, ReportTemplate),
    // catalogue/ui/config_slots.h
    FILLED(ConfigSlots, SaveMainProfile),
    FILLED(ConfigSlots, EditObject),
    FILLED(ConfigSlots, EditNewObject),
    FILLED(ConfigSlots, CopyKUParamsToBuf),
    FILLED(ConfigSlots, PasteKUParamsFromBuf),
    // data/dm/dm_hooks.h
    FILLED(DMHooks, Gauge),
    FILLED(DMHooks, ShowProgress),
    FILLED(DMHooks, SetProgress),
    FILLED(DMHooks, CloseProgress),
    FILLED(DMHooks, ReopenCalcDataSet),
    FILLED(DMHooks, RecreateCalcModule),
    FILLED(DMHooks, RecreateCalcPanel),
    FILLED(DMHooks, ConstrTypesIndex),
    FILLED(DMHooks, SetObnLabels),
    FILLED(DMHooks, RebuildStatusMenus),
    FILLED(DMHooks, UpdateObnLabels),
    FILLED(DMHooks, RecalcOffersTotals),
    FILLED(DMHooks, OffersGridMode),
    FILLED(DMHooks, SelectedOfferRows),
    FILLED(DMHooks, SelectedPartRows),
    FILLED(DMHooks, LocateOfferInGrid),
    FILLED(DMHooks, SelectOfferInGrid),
    FILLED(DMHooks, LocatePartInGrid),
    FILLED(DMHooks, PickDictionaryEntry),
    FILLED(DMHooks, CancelOffersSort),
    FILLED(DMHooks, SortOffersByField),
    FILLED(DMHooks, ReloadOffers),
    FILLED(DMHooks, RefreshBatchGrid),
    EXEMPT(DMHooks, ExtOfferResultLists, "filled only while the request export builds its result lists"),
    EXEMPT(DMHooks, WorkshopSelector, "filled only while the production window is open"),
    EXEMPT(DMHooks, StockSelector, "filled only while the production window is open"),
    EXEMPT(DMHooks, HistoryWorkshopSelector, "filled only while the production window is open"),
    FILLED(DMHooks, CurrentLineModel),
    FILLED(DMHooks, ModelTip),
    FILLED(DMHooks, CalcXML),
    FILLED(DMHooks, CalcObjectCacheItem),
    FILLED(DMHooks, DiscountPercent),
    FILLED(DMHooks, LaminationIndex),
    FILLED(DMHooks, GlassUnitIndex),
    FILLED(DMHooks, GlassUnitText),
    FILLED(DMHooks, GasketIndex),
    FILLED(DMHooks, SeveralConstrTypes),
    FILLED(DMHooks, ElementTypeAdmitted),
    FILLED(DMHooks, ShowArticleCaption),
    FILLED(DMHooks, ClearCalculatedState),
    FILLED(DMHooks, ConstrTypeID),
    FILLED(DMHooks, UTypeID),
    FILLED(DMHooks, ColorID),
    EXEMPT(DMHooks, AccessoryChangeKompl, "filled only while the change of an order's additions routes the posts of curkompl"),
    EXEMPT(DMHooks, AccessoryLastKompl, "filled only while the change of an order's additions routes the posts of curkompl"),
    FILLED(DMHooks, ModelLoadActive),
    FILLED(DMHooks, LastModelXG),
    FILLED(DMHooks, Terminate),
    // data/dmc/dmc_hooks.h
    FILLED_AT(DMCHooks, Configurator, Moment::Catalogue),
    FILLED_AT(DMCHooks, GetPSNamesFromIDS, Moment::Catalogue),
    FILLED_AT(DMCHooks, GetNamesFromIDS, Moment::Catalogue),
    FILLED(DMCHooks, GetTipName),
    FILLED(DMCHooks, ReopenCalcDataSet),
    FILLED(DMCHooks, MainDataModule),
    // designer/designer_seams.h
    FILLED(DesignerSeams, DrawConstruction),
    FILLED(DesignerSeams, DrawDimensionLine),
    FILLED(DesignerSeams, DrawElipse),
    FILLED(DesignerSeams, RisovSost),
    FILLED(DesignerSeams, FindUgols),
    FILLED(DesignerSeams, Image1MouseDown),
    FILLED(DesignerSeams, Image1MouseUp),
    FILLED(DesignerSeams, FormMouseMove),
    FILLED(DesignerSeams, Movef),
    FILLED(DesignerSeams, ToolCommand),
    FILLED(DesignerSeams, PaintOverlay),
    FILLED(DesignerSeams, FormKeyDown),
    FILLED(DesignerSeams, SetupShtulp),
    FILLED(DesignerSeams, AddImp),
    FILLED(DesignerSeams, CandidateLine),
    FILLED(DesignerSeams, SetEditedOpening),
    FILLED(DesignerSeams, ShowOpeningTypes),
    FILLED(DesignerSeams, EnterSZ),
    FILLED(DesignerSeams, ShowRasbIn),
    FILLED(DesignerSeams, ConvertToNewDesigner),
    FILLED(DesignerSeams, ConvertToOldDesigner),
    // designer/ui/rasb_in_f.h, designer/ui/vbm2.h, designer/ui/vbm_ms.h
    FILLED(TRasbIn, ClosePanel),
    FILLED(TRasbIn, HelpHook),
    FILLED(TForm2, HelpHook),
    FILLED(TMainSizeFrm, HelpHook),
    // data/dmc/dmc_hooks.h: the configurator's values
    FILLED_AT(ConfiguratorValues, BaseCurValue, Moment::Catalogue),
    // designer/designer_window.h
    FILLED_AT(DesignerLinks, AddToOffer, Moment::Designer),
    FILLED_AT(DesignerLinks, ShowPanel, Moment::Designer),
    FILLED_AT(DesignerLinks, ResetCalcState, Moment::Designer),
    FILLED_AT(DesignerLinks, BuildSystemConfig, Moment::Designer),
    FILLED_AT(DesignerLinks, ShowHelp, Moment::Designer),
    FILLED_AT(DesignerLinks, PrizeCC, Moment::Designer),
    FILLED_AT(DesignerLinks, MakeBalRecA, Moment::Designer),
    FILLED_AT(DesignerLinks, ShowModelControls, Moment::Designer),
    FILLED_AT(DesignerLinks, ShowDrawingReport, Moment::Designer),
    FILLED_AT(DesignerLinks, ShowPanesReport, Moment::Designer),
    // editor/zk_image_control_f.h
    FILLED(ZkImageControlSession, CreateSessionMarker),
    FILLED(ZkImageControlSession, ServerName),
    FILLED(ZkImageControlSession, HideEvents),
    FILLED(ZkImageControlSession, Models),
    FILLED(ZkImageControlSession, ReserveModelId),
    FILLED(ZkImageControlSession, StartLibraryModel),
    // offers/view_offers_hooks.h
    FILLED(ViewOffersHooks, StartedByAutomation),
    FILLED(ViewOffersHooks, ServerName),
    FILLED(ViewOffersHooks, BaseNumber),
    FILLED(ViewOffersHooks, CurrencySign),
    FILLED(ViewOffersHooks, GetSupportValue),
    FILLED(ViewOffersHooks, LoadOptions),
    FILLED(ViewOffersHooks, StoreOptions),
    FILLED(ViewOffersHooks, SaveMainOptions),
    FILLED(ViewOffersHooks, LoadMainOptions),
    FILLED(ViewOffersHooks, ObnLabel),
    FILLED(ViewOffersHooks, ChooseModel),
    FILLED(ViewOffersHooks, LoadModelFromXML),
    FILLED(ViewOffersHooks, LoadModelDocument),
    FILLED(ViewOffersHooks, ClientsPanel),
    FILLED(ViewOffersHooks, HidePriceGroups),
    FILLED(ViewOffersHooks, MarkNoticesToday),
    EXEMPT(ViewOffersHooks, EmptyNoticePicture, "the report host keeps no picture of an empty notice: the window draws its own"),
    FILLED(ViewOffersHooks, ShowUsersAccounts),
    FILLED(ViewOffersHooks, ShowServerPanel),
    FILLED(ViewOffersHooks, ShowRealWaste),
    FILLED(ViewOffersHooks, GetFileNameForSave),
    FILLED(ViewOffersHooks, GetFileNameForOpen),
    FILLED(ViewOffersHooks, LoadOfferFiles),
    FILLED(ViewOffersHooks, LoadOfferFromXMLFile),
    FILLED(ViewOffersHooks, ShowHelpTopic),
    FILLED(ViewOffersHooks, ShowUpdates),
    FILLED(ViewOffersHooks, LoadConstructionFromBase),
    FILLED(ViewOffersHooks, SortFilterText),
    FILLED(ViewOffersHooks, SetSortFilterText),
    FILLED(ViewOffersHooks, DefaultGroupMargins),
    FILLED(ViewOffersHooks, CutsPanel),
    FILLED(ViewOffersHooks, RunCutJobReports),
    FILLED(ViewOffersHooks, LoadFittingsIntoDDATA),
    FILLED(ViewOffersHooks, ResetReportCalculation),
    FILLED(ViewOffersHooks, ReportProfileSystems),
    FILLED(ViewOffersHooks, ShowRemnantStock),
    FILLED(ViewOffersHooks, ShowBarcodeStation),
    FILLED(ViewOffersHooks, ShowBatchWindow),
    FILLED(ViewOffersHooks, PaneDescription),
    FILLED(ViewOffersHooks, StandardReport),
    FILLED(ViewOffersHooks, SetDefaultMargins),
    FILLED(ViewOffersHooks, DefaultDiscounts),
    FILLED(ViewOffersHooks, KeepCalcPanel),
    FILLED(ViewOffersHooks, LendCalcPanel),
    // pricing/closing/position_steps.h
    FILLED(ClosingHooks, Log),
    FILLED(ClosingHooks, KeepOtherConditions),
    // pricing/pricing_panel.h
    FILLED_AT(PricingPanel, CurrentArticlesChanged, Moment::Panel),
    FILLED_AT(PricingPanel, OnShowModal, Moment::Panel),
    FILLED_AT(PricingPanel, OnOrdersReport, Moment::Panel),
    FILLED_AT(PricingPanel, OnSetClientData, Moment::Panel),
    FILLED_AT(PricingPanel, OnEditAddress, Moment::Panel),
    FILLED_AT(PricingPanel, OnNewOffer, Moment::Panel),
    FILLED_AT(PricingPanel, OnShowOptionsDialog, Moment::Panel),
    FILLED_AT(PricingPanel, OnRecreateForm, Moment::Panel),
    FILLED_AT(PricingPanel, ClassicPicturesChanged, Moment::Panel),
    FILLED_AT(PricingPanel, OfferPictureDrawn, Moment::Panel),
    FILLED_AT(PricingPanel, ShowSetAllKompl, Moment::Panel),
    FILLED_AT(PricingPanel, OnPickAccessory, Moment::Panel),
    FILLED_AT(PricingPanel, OnSetupKompl, Moment::Panel),
    FILLED_AT(PricingPanel, OnPopupSProfs, Moment::Panel),
    FILLED_AT(PricingPanel, OnMinimiseApplication, Moment::Panel),
    FILLED_AT(PricingPanel, OnClosePanel, Moment::Panel),
    // pricing/ui/ctrl_f.h
    FILLED_AT(TCtrl, HelpHook, Moment::Panel),
    FILLED_AT(TCtrl, ClientsPanelHook, Moment::Panel),
    // reports/custom_functions.h
    FILLED(CustomFunctionHooks, ReportDataSets),
    FILLED(CustomFunctionHooks, CurrentDocument),
    FILLED(CustomFunctionHooks, ScratchModel),
    FILLED_AT(CustomFunctionHooks, PriceInfoByArticul, Moment::Automation),
    FILLED_AT(CustomFunctionHooks, PriceInfoByID, Moment::Automation),
    FILLED(CustomFunctionHooks, AddPanesToDemand),
    FILLED(CustomFunctionHooks, StoredReportFigures),
    FILLED(CustomFunctionHooks, DeleteCurOffer),
    FILLED(CustomFunctionHooks, SelectAllOffers),
    FILLED(CustomFunctionHooks, ChooseMapAddress),
    FILLED(CustomFunctionHooks, CalcElement),
    EXEMPT(CustomFunctionHooks, ProfileRequirements, "filled only while the production batch window is open"),
    EXEMPT(CustomFunctionHooks, MaterialGroupNames, "filled only while a production batch is prepared"),
    // reports/report_start.h
    FILLED(ReportStartHookSet, EditMode),
    FILLED(ReportStartHookSet, PaneSearch),
    FILLED(ReportStartHookSet, ConstrSearch),
    FILLED(ReportStartHookSet, DrawingImage),
    FILLED(ReportStartHookSet, DrawingObjectImage),
    EXEMPT(ReportStartHookSet, OptMode, "filled only while the production batch window is open"),
    EXEMPT(ReportStartHookSet, BatchName, "filled only while a production batch or its cut job runs its reports"),
    // server/server_shell_hooks.h
    FILLED(ServerShellHooks, LoginWindowOpen),
    FILLED(ServerShellHooks, ShownLoginAccount),
    FILLED(ServerShellHooks, SetLoginUser),
    FILLED(ServerShellHooks, SetLoginPassword),
    FILLED(ServerShellHooks, SetLoginServer),
    FILLED(ServerShellHooks, SetLoginBase),
    FILLED(ServerShellHooks, StopLoginTimer),
    FILLED(ServerShellHooks, StartLoginTimer),
    FILLED(ServerShellHooks, ConnectLogin),
    FILLED(ServerShellHooks, ShowAbout),
    FILLED(ServerShellHooks, ShowTrayBalloon),
    FILLED(ServerShellHooks, ModelWindowOpen),
    FILLED(ServerShellHooks, TriggerModelAction),
    FILLED(ServerShellHooks, ModelUpdateState),
    FILLED(ServerShellHooks, CreateSessionInstances),
    // shell/help.h
    FILLED(HelpService, Open),
    FILLED(HelpService, Proxy),
    // shell/login_f.h
    EXEMPT(TLoginF, WorkSessionStarter, "a test seam: unset, the login starts the working session"),
    // shell/main_f.h
    FILLED(MainSource, ClientID),
    FILLED(MainSource, ObnGUI),
    FILLED(MainSource, ObnStr),
    FILLED(MainSource, MinimumBuild),
    FILLED(MainSource, GlobalConfigText),
    FILLED(MainSource, Terminate),
    FILLED(MainSource, Gauge),
    FILLED(MainSource, OrdersWindow),
    // shell/maintenance/convert_base003.h
    FILLED(CatalogueConversions, ConvertCatalogue30To31),
    FILLED(CatalogueConversions, ExcludeDuplicateObjects),
    FILLED(CatalogueConversions, CreateSubstitutionRules),
    FILLED(CatalogueConversions, LinkRecordsToObjects),
    FILLED(CatalogueConversions, RewriteMainProfiles),
    // shell/maintenance_hooks.h
    FILLED(MaintenanceHooks, SupportImport),
    FILLED(MaintenanceHooks, ShowUpdates),
    FILLED(MaintenanceHooks, StartInfoRequest),
    FILLED(MaintenanceHooks, ShowServerPanel),
    // shell/work_session.h
    FILLED(WorkSession, Gauge),
    FILLED(WorkSession, HideLogin),
    FILLED(WorkSession, CloseLogin),
    FILLED(WorkSession, ProcessMessages),
    FILLED(WorkSession, RunReport),
    FILLED(WorkSession, SendBase),
};
// clang-format on

QStringList TableNames()
{
    // Repeated names are kept, so that the comparison with the headers can count them.
    QStringList names;
    for (const SlotRow &row : Rows)
        names << QString::fromLatin1(row.Name);
    return names;
}

// The rows of a moment that the session leaves empty.
QStringList Unfilled(Moment At)
{
    // Names are gathered instead of stopping at the first, so one run shows all the slots that are
    // empty at that moment.
    QStringList empty;
    for (const SlotRow &row : Rows) {
        // The order of the tests matters. An exempt row has no Filled function, and calling it
        // would throw; rows of other moments are left out because their window may not be there
        // yet.
        if (!row.Exempt && row.At == At && !row.Filled())
            empty << QString::fromLatin1(row.Name);
    }
    return empty;
}

} // namespace

// The table and the headers name the same slots: a slot new in a header
// needs a filler or a reason, and a row whose slot went goes with it.
TEST(UserRoadWiring, TheTableNamesEverySlotOfTheHooksHeaders)
{
    // Collected over all the structures first, since the second comparison has to see whether a
    // row occurs in any of the headers.
    QStringList declared;
    for (const auto &[header, type] : HooksStructures) {
        // Looking up a type that the header does not define gives an empty list, so a structure
        // that was renamed or moved fails at the next line with both names in the message.
        const QStringList slots = DeclaredSlots(QString::fromLatin1(header)).value(QString::fromLatin1(type));
        EXPECT_FALSE(slots.isEmpty()) << type << " declares no slot in " << header;
        for (const QString &slot : slots)
            declared << QString::fromLatin1(type) + QStringLiteral("::") + slot;
    }
    QStringList table = TableNames();
    // The comparison runs both ways. This half finds a slot with no row, and the loop after it
    // finds a row with no slot, which can happen with the EXEMPT rows, as the compiler does not
    // check them. A slot moved out of the public section also counts as gone.
    for (const QString &slot : declared)
        EXPECT_TRUE(table.contains(slot)) << qPrintable(slot)
                                          << ": a new slot: fill it in the session or list why it may stay empty";
    for (const QString &row : table)
        EXPECT_TRUE(declared.contains(row)) << qPrintable(row) << ": no such slot any more";
    // The call returns how many entries it removed, so a slot listed twice gives 1 and fails. It
    // changes the list and therefore comes last.
    EXPECT_EQ(table.removeDuplicates(), 0);
}

namespace {

// The session's instances with no factory, and why.
const std::pair<SessionSlot, const char *> InstancesWithoutFactory[] = {
    {SessionSlot::SQLsF, "the SQL texts live with the statements that run them"},
    {SessionSlot::Form4, "the calculation entry is a plain object of the calculation (Form4())"},
    {SessionSlot::ProgressF, "the calculation's progress window is made at its first use"},
};

// The instances a factory is missing for, and the orders window's modal loop.
QStringList MissingFactories()
{
    QStringList missing;
    // Runs over the enumeration by number, which needs its values to be contiguous from 0 up to
    // SessionSlotCount. An instance added there is checked without a change here.
    for (int n = 0; n < SessionSlotCount; ++n) {
        const auto slot = SessionSlot(n);
        const SessionFactory &factory = Session().Factory(slot);
        const bool exempt = std::any_of(std::begin(InstancesWithoutFactory), std::end(InstancesWithoutFactory),
                                        [slot](const auto &entry) { return entry.first == slot; });
        // Both halves are needed: one makes the instance, the other gives it back when the session
        // is torn down. A factory with only one of them is reported like a missing one.
        if (!exempt && (!factory.Create || !factory.Free))
            missing << QString::fromLatin1(WorkSession::SlotName(slot));
    }
    // Asked for the orders window alone, as the loop above looks only at Create and Free and would
    // not notice that this one is empty.
    if (!Session().Factory(SessionSlot::ViewOffersF).ShowModal)
        missing << QStringLiteral("ViewOffersF.ShowModal");
    return missing;
}

// The model-selection window's actions with their own handler; every other
// one runs the command registered under its name.
const char *const DirectMainActions[] = {"NoticeA", "LoadParams", "SaveParams", "LoadFromFileA"};
// The views that open a second orders window over the session's own, which
// the session does not build yet; their buttons are not shown.
const char *const MainActionsNotBuilt[] = {"OffersViewA", "CalcsViewA", "ManViewA"};

QStringList MainActionsWithoutCommand()
{
    // Uses mainF without a test, so it may only be called while the session stands.
    QStringList missing;
    for (QAction *action : mainF->actions()) {
        const QString name = action->objectName();
        const auto named = [&name](const char *entry) { return name == QLatin1String(entry); };
        // Both lists are passed over by object name. An action renamed in the window drops out of
        // its list and is then expected to have a registered command.
        const bool direct = std::any_of(std::begin(DirectMainActions), std::end(DirectMainActions), named) ||
                            std::any_of(std::begin(MainActionsNotBuilt), std::end(MainActionsNotBuilt), named);
        // A name with no entry yields an empty function, so an unregistered command and one
        // registered without a function are reported alike.
        if (!direct && !MainCommandHooks().value(name))
            missing << name;
    }
    return missing;
}

// Whether anything listens to a signal of an object (the probe only lends
// its access to the protected query).
struct SignalProbe : QObject {
    static bool Connected(const QObject &Sender, const QMetaMethod &Signal)
    {
        // The query is a protected member of QObject. Naming it through the derived class is
        // allowed here, and the resulting pointer has the type of a QObject member, so it can be
        // applied to a sender that is not a SignalProbe. No SignalProbe object is ever made.
        return (Sender.*(&SignalProbe::isSignalConnected))(Signal);
    }
};

// The window's named actions and buttons that nothing runs.
QStringList IdleCommands(const QWidget &Window)
{
    // Tells only whether something is connected, not what it does. The names returned are object
    // names, which LookAtCommands compares with the table of allowed ones.
    QStringList idle;
    // The search goes down through all levels of children, so actions in nested panels and frames
    // are found too.
    for (const QAction *action : Window.findChildren<QAction *>()) {
        // An action without a name could not be listed as allowed, a separator cannot be
        // triggered, and one that carries a menu only opens it.
        if (action->objectName().isEmpty() || action->isSeparator() || action->menu())
            continue;
        // Either signal will do, as a checkable action is often followed through its toggled
        // signal alone. An action is idle when nothing listens to both.
        if (!SignalProbe::Connected(*action, QMetaMethod::fromSignal(&QAction::triggered)) &&
            !SignalProbe::Connected(*action, QMetaMethod::fromSignal(&QAction::toggled)))
            idle << action->objectName();
    }
    for (const QAbstractButton *button : Window.findChildren<QAbstractButton *>()) {
        // Check boxes and radio buttons hold values that are read when needed.
        if (button->objectName().isEmpty() || button->objectName().startsWith(QLatin1String("qt_")) ||
            button->isCheckable())
            continue;
        // One listener on one of the four signals is enough: a button that repeats or reacts while
        // held may use pressed and released and leave clicked alone.
        const bool runs = SignalProbe::Connected(*button, QMetaMethod::fromSignal(&QAbstractButton::clicked)) ||
                          SignalProbe::Connected(*button, QMetaMethod::fromSignal(&QAbstractButton::pressed)) ||
                          SignalProbe::Connected(*button, QMetaMethod::fromSignal(&QAbstractButton::released)) ||
                          SignalProbe::Connected(*button, QMetaMethod::fromSignal(&QAbstractButton::toggled));
        const auto *tool = qobject_cast<const QToolButton *>(button);
        const auto *push = qobject_cast<const QPushButton *>(button);
        // Buttons without a listener of their own still work in two cases: a tool button can run
        // its default action, and both kinds can open a menu. A default action that is a named
        // child of the window is judged by the loop over the actions.
        if (!runs && !(tool && (tool->defaultAction() || tool->menu())) && !(push && push->menu()))
            idle << button->objectName();
    }
    return idle;
}

// The panel's commands and buttons that have no handler.
QStringList IdlePanelCommands(PricingPanel &Panel)
{
    QStringList idle;
    // The panel's controls are objects of its own and not widgets, so IdleCommands cannot see
    // them. The cast picks out the types with commands, and controls that only hold values pass
    // through untouched.
    for (PanelControl *control : Panel.Controls().All()) {
        if (const auto *action = dynamic_cast<PanelAction *>(control); action && !action->OnExecute)
            idle << control->Name();
        if (const auto *button = dynamic_cast<PanelButton *>(control); button && !button->OnClick)
            idle << control->Name();
        // A spin button needs both directions. One with only OnUpClick or only OnDownClick is
        // reported as idle.
        if (const auto *spin = dynamic_cast<PanelSpinButton *>(control); spin && !(spin->OnUpClick && spin->OnDownClick))
            idle << control->Name();
    }
    return idle;
}

// Commands that run nothing by design, by window.
const struct {
    // Has to be the same text that the walk passes as Where, since the two are compared in full. A
    // changed wording in one place makes the allowed commands of that window fail.
    const char *Window;
    // The object name of a widget or action, or the name of a panel control. It counts for its own
    // window only, so the same name elsewhere is still reported.
    const char *Name;
    const char *Why;
} IdleCommandsAllowed[] = {
    {"the model-selection window", "LoadButton", "the window's model base changes nothing outside it"},
    {"the model-selection window", "NewButton", "the window's model base changes nothing outside it"},
    {"the model-selection window", "DeleteButton", "the window's model base changes nothing outside it"},
    {"the designer", "Save_model", "no model is stored from the designer"},
    {"the calculation panel", "ButtonAddToOffer", "its button runs the panel's AddToOfferA"},
    {"the calculation panel", "BitBtnExit", "its button closes the panel"},
    {"the calculation panel", "SB0", "the spin button of the hidden extra discount, which has no register to step"},
};

// Looks at the table's rows while the session stands at each moment.
class SessionWalk {
public:
    void Look(Moment At, const char *Where)
    {
        // Marked before the rows are checked, so that a moment reached with empty slots is told
        // apart from a moment that was not reached at all.
        Seen[At] = true;
        // Failures are added without leaving the callback, so the walk goes on to the later
        // windows and closes them in the usual way.
        for (const QString &slot : Unfilled(At))
            ADD_FAILURE() << Where << ": " << qPrintable(slot) << " is empty";
    }
    // The window's commands that nothing runs, but for those named idle.
    void LookAtCommands(const char *Where, const QStringList &Idle)
    {
        for (const QString &name : Idle) {
            const bool allowed = std::any_of(std::begin(IdleCommandsAllowed), std::end(IdleCommandsAllowed),
                                             [&](const auto &entry) {
                                                 // Both parts must agree: "LoadButton" is allowed in
                                                 // the model-selection window, but a button of that
                                                 // name in the designer would fail.
                                                 return name == QLatin1String(entry.Name) &&
                                                        qstrcmp(Where, entry.Window) == 0;
                                             });
            if (!allowed)
                ADD_FAILURE() << Where << ": " << qPrintable(name) << " runs nothing";
        }
    }
    // Reading a moment that was never looked at creates its entry with false, which is the answer
    // the test wants.
    std::map<Moment, bool> Seen;
};

} // namespace

// The user logs in, opens a new order, draws a window in the designer,
// calculates it in the panel and adds it, and opens the catalogue editor;
// then an automation client connects to a session of its own. Each slot of
// the table is filled when its moment comes.
TEST(UserRoadWiring, TheWorkingSessionFillsEverySlotOfTheTable)
{
    InstallProgramHooks();
    FirstStartLogin login;
    // Stops the test here, as without a prepared login there is no session to walk.
    ASSERT_TRUE(login.Prepared);
    // Message boxes met on the way are answered with Yes until the answer is changed below. The
    // object has to outlive the whole walk, since windows may ask at any step of it.
    MessageLog messages(mrYes);
    SessionWalk walk;
    // The checks are nested because the windows are: the designer opens over the orders window and
    // the panel over the designer, and each is looked at from inside the call that keeps it open.
    // A callback that is never called reports nothing by itself, so the moments are counted after
    // the walk.
    WalkOrdersWindow(login, [&](TViewOffersF *orders) {
        walk.Look(Moment::Orders, "the orders window");
        // The accessories are read through the calculation module's column query.
        EXPECT_TRUE(DM->kompl->CommandText().startsWith(QStringLiteral("select ID, PID, cast(NAME as VarChar(")))
            << DM->kompl->CommandText().left(120).toStdString();
        // Beyond the text of the query, this shows that it was opened and returned rows.
        EXPECT_FALSE(DM->kompl->IsEmpty());
        // Compared with an empty list instead of tested for emptiness, so a failure prints the
        // names that are missing.
        EXPECT_EQ(MissingFactories(), QStringList());
        EXPECT_EQ(MainActionsWithoutCommand(), QStringList());
        walk.LookAtCommands("the orders window", IdleCommands(*orders));
        walk.LookAtCommands("the model-selection window", IdleCommands(*mainF));

        orders->PageControl1->setCurrentWidget(orders->OTab);
        // The new order comes first, as the position drawn next is added to it.
        NamedAction(*orders, "NewOfferA")->trigger();
        AddTemplatePosition(*orders, [&](TForm1 &designer) {
            walk.Look(Moment::Designer, "the designer");
            walk.LookAtCommands("the designer", IdleCommands(designer));
            CalculateAndAdd(designer, [&](TCtrl &panel) {
                // Looked at within the designer's callback, while the panel is open. Once
                // CalculateAndAdd returns, the position has been added and this moment is over.
                walk.Look(Moment::Panel, "the calculation panel");
                walk.LookAtCommands("the calculation panel", IdleCommands(panel));
                // A second look at the same window: the line above covers its widgets, this one
                // the panel's own controls, and both use the same name for the allowed commands.
                walk.LookAtCommands("the calculation panel", IdlePanelCommands(panel.Panel()));
            });
        });

        // Set up before the action is triggered, because the editor is modal and the trigger does
        // not return until it is closed.
        WhenModalShows<TConfigF>([&](TConfigF *catalogue) {
            walk.Look(Moment::Catalogue, "the catalogue editor");
            walk.LookAtCommands("the catalogue editor", IdleCommands(*catalogue));
            // Its close asks with OK and Cancel.
            messages.Answer = mrOk;
            // The editor has to be closed from inside the callback, or its modal loop would keep
            // the test waiting. The answer is OK only for this close, and goes back to Yes for the
            // questions that follow.
            catalogue->reject();
            messages.Answer = mrYes;
        });
        mainF->Action(QStringLiteral("ConfiGA"))->trigger();
    });
    // The automation moment is left out, as it comes later. The number in the message is the place
    // in the enumeration, counted from 0, so 2 stands for the panel.
    for (const Moment at : {Moment::Orders, Moment::Designer, Moment::Panel, Moment::Catalogue})
        EXPECT_TRUE(walk.Seen[at]) << "moment " << int(at) << " not reached";
    // Without the first session the automation part is not tried, as its failures would only hide
    // the real one.
    ASSERT_TRUE(walk.Seen[Moment::Orders]) << "no session";

    // The automation client's session: the same login window, connected
    // by the automation object, its instances made and none shown.
    const auto automationEnds = qScopeGuard([] {
        // The guard is made before the mode is set and the client connects, so the failed
        // assertions below, which leave the function early, also end the session. The instances go
        // first, while the flags still describe the session they belong to. The flags are then
        // cleared so that a later test in the same process does not start as an automation
        // session.
        Session().TearDown();
        Flags().SessionByAutomation = false;
        Flags().SessionStarted = false;
        Flags().AutomationMode = false;
        WaitForClearThread();
        FreeBRSRV();
    });
    // Set before the connection is made, so the session is built in automation mode from the
    // start.
    Flags().AutomationMode = true;
    // Declared after the guard and therefore destroyed before it runs: the client object is gone
    // by the time the session is torn down.
    TBrelmoxSRV automation;
    const AutomationStatus connected = automation.ConnectToBase();
    ASSERT_TRUE(connected.Succeeded()) << connected.Message.toStdString();
    // The instances must exist before the rows are looked at; without this stop each row that
    // needs them would fail for the same cause.
    ASSERT_NE(ViewOffersF, nullptr);
    // The orders rows are checked a second time on purpose, as this session is built by another
    // route than the login and must fill the same slots. The automation moment then adds the two
    // price slots of CustomFunctionHooks.
    walk.Look(Moment::Orders, "the automation session");
    walk.Look(Moment::Automation, "the automation session");
    EXPECT_EQ(MissingFactories(), QStringList());
}

// Every type of the sources that holds public slots is a hooks structure of
// the table or named above with the reason its slots are left to others.
TEST(UserRoadWiring, EveryHolderOfSlotsIsTheTablesOrNamed)
{
    // Keys are "path:Type". The path is needed because several sources have a type of the same
    // name, such as Session.
    QStringList known;
    for (const auto &[header, type] : HooksStructures)
        known << QString::fromLatin1(header) + u':' + QString::fromLatin1(type);
    for (const auto &holder : OtherSlotHolders)
        known << QString::fromLatin1(holder.Source) + u':' + QString::fromLatin1(holder.Type);
    const QDir sources(QStringLiteral(BRELMOX_SOURCE_DIR));
    QMap<QString, QStringList> found;
    for (QDirIterator it(sources.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        // The relative path has forward slashes on each platform, as the tables have, so the two
        // can be compared as text.
        const QString source = sources.relativeFilePath(it.next());
        // Sources are scanned as well as headers, since a type private to one source can hold
        // slots too. An empty file fails inside this call.
        const QMap<QString, QStringList> types = DeclaredSlots(source);
        for (auto type = types.cbegin(); type != types.cend(); ++type)
            found.insert(source + u':' + type.key(), type.value());
    }
    // This loop finds new holders and prints their slots, so the reader can see what has to be
    // decided. The loop after it finds rows whose type was renamed, moved or lost its last public
    // slot.
    for (auto holder = found.cbegin(); holder != found.cend(); ++holder)
        EXPECT_TRUE(known.contains(holder.key()))
            << qPrintable(holder.key()) << " (" << qPrintable(holder.value().join(QStringLiteral(", ")))
            << "): holds slots: add it to the table or say who fills them";
    for (const QString &holder : known)
        EXPECT_TRUE(found.contains(holder)) << qPrintable(holder) << ": holds no slots any more";
}

namespace {

// --- the data modules' handlers of their data sets' events -------------------

const char *const DataSetEventNames[] = {
    "BeforeOpen",   "AfterOpen",     "BeforeClose",   "AfterClose",        "BeforeInsert",     "AfterInsert",
    "BeforeEdit",   "AfterEdit",     "BeforePost",    "AfterPost",         "BeforeCancel",     "AfterCancel",
    "BeforeDelete", "AfterDelete",   "BeforeScroll",  "AfterScroll",       "BeforeRefresh",    "AfterRefresh",
    "NewRecord",    "CalcFields",    "FilterRecord",  "BeforeApplyUpdates", "AfterApplyUpdates", "ReconcileError"};

// Event must be one of DataSetEventNames. Two of the 24 are answered before the map, and the other
// 22 have an entry in it.
bool EventAttached(DataSet &Data, const QString &Event)
{
    DataSetEvents &events = Data.Events();
    // The filter handler is kept by the data set itself and not among its events.
    if (Event == QLatin1String("FilterRecord"))
        return bool(Data.OnFilterRecord());
    // Kept apart because the map holds pointers to members of one type, DataSetNotifyEvent, and
    // this handler is not among them.
    if (Event == QLatin1String("ReconcileError"))
        return bool(events.OnReconcileError);
    // Maps the suffix of a handler's name to the member that holds it. The two are not spelled
    // alike throughout: NewRecord and CalcFields belong to OnNewRecord and OnCalcFields.
    const std::map<QString, DataSetNotifyEvent DataSetEvents::*> notifications = {
        {QStringLiteral("BeforeOpen"), &DataSetEvents::BeforeOpen},
        {QStringLiteral("AfterOpen"), &DataSetEvents::AfterOpen},
        {QStringLiteral("BeforeClose"), &DataSetEvents::BeforeClose},
        {QStringLiteral("AfterClose"), &DataSetEvents::AfterClose},
        {QStringLiteral("BeforeInsert"), &DataSetEvents::BeforeInsert},
        {QStringLiteral("AfterInsert"), &DataSetEvents::AfterInsert},
        {QStringLiteral("BeforeEdit"), &DataSetEvents::BeforeEdit},
        {QStringLiteral("AfterEdit"), &DataSetEvents::AfterEdit},
        {QStringLiteral("BeforePost"), &DataSetEvents::BeforePost},
        {QStringLiteral("AfterPost"), &DataSetEvents::AfterPost},
        {QStringLiteral("BeforeCancel"), &DataSetEvents::BeforeCancel},
        {QStringLiteral("AfterCancel"), &DataSetEvents::AfterCancel},
        {QStringLiteral("BeforeDelete"), &DataSetEvents::BeforeDelete},
        {QStringLiteral("AfterDelete"), &DataSetEvents::AfterDelete},
        {QStringLiteral("BeforeScroll"), &DataSetEvents::BeforeScroll},
        {QStringLiteral("AfterScroll"), &DataSetEvents::AfterScroll},
        {QStringLiteral("BeforeRefresh"), &DataSetEvents::BeforeRefresh},
        {QStringLiteral("AfterRefresh"), &DataSetEvents::AfterRefresh},
        {QStringLiteral("NewRecord"), &DataSetEvents::OnNewRecord},
        {QStringLiteral("CalcFields"), &DataSetEvents::OnCalcFields},
        {QStringLiteral("BeforeApplyUpdates"), &DataSetEvents::BeforeApplyUpdates},
        {QStringLiteral("AfterApplyUpdates"), &DataSetEvents::AfterApplyUpdates},
    };
    // The lookup throws for a name without an entry, so an event added to DataSetEventNames also
    // needs a line in the map, or a case of its own above it.
    return bool(events.*notifications.at(Event));
}

// Handlers that serve several data sets, so their name names none.
const std::pair<const char *, const char *> SharedHandlers[] = {
    {"BRO", "the provider's opening of every data set of the module"},
    {"List", "every list of the dictionaries"},
    {"Ordinal", "the running numbers of several lists, called by their own handlers"},
    {"Prices", "the posting of both the currencies and the margins"},
    {"ProfSysList", "the profile-system test of several lists' filters, called by their own handlers"},
    {"offersView", "the order list's calculated fields, called by offersCalcFields"},
};

// The handlers a data module's header declares, as "prefix:Event".
QStringList DeclaredHandlers(const QString &Header)
{
    // The names become the alternatives of the pattern, so a method counts as a handler only if
    // its name ends in one of them and it takes a DataSet reference.
    const QString events = QStringList(std::begin(DataSetEventNames), std::end(DataSetEventNames)).join(u'|');
    // FilterRecord handlers answer whether the record passes.
    const QRegularExpression handler(QStringLiteral("\\b(?:void|bool)\\s+(\\w+?)(%1)\\s*\\(\\s*DataSet\\s*&").arg(events));
    QStringList found;
    // The first group is lazy and the event must stand right before the parenthesis. "void
    // offersBeforePost(DataSet &Data)" is split into "offers" and "BeforePost", and
    // "offersViewCalcFields" into "offersView" and "CalcFields".
    for (const QRegularExpressionMatch &match : handler.globalMatch(SourceText(Header)))
        found << match.captured(1) + u':' + match.captured(2);
    return found;
}

// The handlers of a module whose data set does not call them.
QStringList DetachedHandlers(const QObject *Module, const QString &Header)
{
    QStringList detached;
    // A missing module is returned as an entry of its own. An empty list would read as if all its
    // handlers were attached.
    if (!Module)
        return {Header + QStringLiteral(": the module is not there")};
    const QList<DataSet *> sets = Module->findChildren<DataSet *>();
    for (const QString &entry : DeclaredHandlers(Header)) {
        // Undoes the joining done in DeclaredHandlers: "offers:BeforePost" gives the prefix
        // "offers" and the event "BeforePost".
        const QString prefix = entry.section(u':', 0, 0), event = entry.section(u':', 1);
        // Compared with regard to case, unlike the data set names below, so a shared prefix has to
        // be listed exactly as the header writes it.
        if (std::any_of(std::begin(SharedHandlers), std::end(SharedHandlers),
                        [&](const auto &shared) { return prefix == QLatin1String(shared.first); }))
            continue;
        // Case is ignored because a handler's prefix and the data set's name may differ in it.
        // Either of the two names will do, and the first data set that fits is the one examined.
        const auto named = std::find_if(sets.begin(), sets.end(), [&](const DataSet *data) {
            return data->Name().compare(prefix, Qt::CaseInsensitive) == 0 ||
                   data->objectName().compare(prefix, Qt::CaseInsensitive) == 0;
        });
        // The two failures are told apart: with the note, no child of the module has the name,
        // which points to a renamed data set or to a handler that serves several; without it, the
        // data set is there but its event is empty.
        if (named == sets.end())
            detached << entry + QStringLiteral(" (no such data set)");
        else if (!EventAttached(**named, event))
            detached << entry;
    }
    return detached;
}

} // namespace

// Each handler a data module declares for one of its data sets is attached
// to that data set in the working session.
TEST(UserRoadWiring, TheDataModulesAttachTheHandlersOfTheirDataSets)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    // Set inside the callback, since a walk that never reaches the orders window would otherwise
    // pass with nothing checked.
    bool walked = false;
    // Takes the module when it is called, not when it is defined, because the global pointers are
    // looked at only once the session has made the modules.
    const auto expectAttached = [](const QObject *Module, const char *Header) {
        const QStringList detached = DetachedHandlers(Module, QString::fromLatin1(Header));
        EXPECT_TRUE(detached.isEmpty()) << qPrintable(detached.join(QStringLiteral(", ")));
    };
    WalkOrdersWindow(login, [&](TViewOffersF *) {
        walked = true;
        expectAttached(DM, "data/dm/dm_f.h");
        expectAttached(DMr, "calc/datamodule/dmr.h");
        WhenModalShows<TConfigF>([&](TConfigF *catalogue) {
            // The catalogue's module is checked while its editor is open, unlike the other two,
            // which are checked with just the orders window there.
            expectAttached(DMC, "data/dmc/dmc.h");
            messages.Answer = mrOk;
            catalogue->reject();
            messages.Answer = mrYes;
        });
        mainF->Action(QStringLiteral("ConfiGA"))->trigger();
    });
    EXPECT_TRUE(walked);
}
