/*
 * Turns an accessory's parameter definitions into editor states, and the edited values back into
 * XML and a short description. Load parses the two blobs and builds one editor for each
 * definition, matched by index. KUParamChange writes the editors to FValues and builds them again,
 * so the conditions of list entries see the new values. FDefs keeps the definitions and also
 * receives current values while lists are filtered and in Compose. Editors are built in order, so
 * a condition can refer only to parameters defined before its own.
 */
#include "pricing/accessories/ku_params.h"

#include "foundation/dataset/xml_blob.h"
#include "foundation/formula/expression_evaluator.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/text_helpers.h"
#include "model/model_tree.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QScopeGuard>

#include <cmath>

namespace {

// A missing child reads as empty text, so callers need not tell an absent setting from an empty
// one.
QString ChildText(const TXMLItem *Item, const QString &Name)
{
    const TXMLItem *child = FindItem(Item, Name);
    return child ? child->Text() : QString();
}

void SetChild(TXMLItem *Item, const QString &Name, const QString &Text)
{
    Item->NamedItem(Name)->SetText(Text);
}

// The stored value and text of the parameter of that name; the last match wins.
struct SavedParam {
    double Value = 0;
    QString Text;
};

// Zero and empty text count as not stored and do not override an earlier match: entries 5 and then
// 0 give 5.
SavedParam FindSaved(const TXMLItem *Values, const QString &Name)
{
    SavedParam saved;
    for (int i = 0; i < Values->Count(); ++i) {
        const TXMLItem *item = Values->SubItems(i);
        if (ChildText(item, QStringLiteral("Name")).compare(Name, Qt::CaseInsensitive) != 0)
            continue;
        const QString value = ChildText(item, QStringLiteral("Value"));
        if (!value.isEmpty()) {
            if (const double number = AccessoryNumber(value); number != 0)
                saved.Value = number;
        }
        if (const QString text = ChildText(item, QStringLiteral("ValueT")); !text.isEmpty())
            saved.Text = text;
    }
    return saved;
}

// An empty blob is valid and leaves an empty document. On failure the document is cleared before
// raising, so no half-read content stays behind.
void LoadBlob(TECXMLParser &Document, const Field &Blob, const QString &AccessoryName)
{
    Document.Clear();
    if (Blob.AsBytes().isEmpty())
        return;
    const auto refuse = [&](const QString &Reason) {
        Document.Clear();
        throw EConvertError(QStringLiteral("{Не удалось прочитать параметры дополнения} \"%s\": %s"),
                            {AccessoryName, Reason});
    };
    try {
        LoadFromBlob(Document, Blob, 0, 0, 0);
    } catch (const Exception &e) {
        refuse(e.Message());
    }
    // The reader takes any bytes; a blob holding no document gives no root.
    if (Document.Root()->Name().isEmpty() && Document.Root()->Count() == 0)
        refuse(TranslateText(QStringLiteral("{нет документа параметров}")));
}

} // namespace

// Accepts a comma or a dot as the decimal sign, so "1,5" and "1.5" both give 1.5. Empty text is 0,
// while infinity, NaN and other text raise an error that quotes the text as it was typed.
double AccessoryNumber(const QString &Text)
{
    QString text = Text.trimmed();
    if (text.isEmpty())
        return 0;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw EConvertError(QStringLiteral("{'%s' не является числом}"), {Text});
    return value;
}

// Fifteen significant digits keep 0.1 as "0.1", without the tail of its binary form. Zero becomes
// "0", the text that Compose tests for.
QString AccessoryNumberText(double Value)
{
    return QString::number(Value, 'g', 15);
}

void KuParams::Load(const Field &Definitions, const Field &Stored, const QString &AccessoryName)
{
    FEditors.clear();
    FValues.Clear();
    LoadBlob(FDefs, Definitions, AccessoryName);
    // Without definitions there is nothing to edit, so the stored values are not even read.
    if (FDefs.Root()->Count() == 0)
        return;
    LoadBlob(FValues, Stored, AccessoryName);
    UpdateKUParams();
    // From here FValues has the same items in the same order as FDefs, which SaveKuParamsToXML
    // needs since it writes by index. The stored values now live in the editors, and KUParamChange
    // saves them back before it rebuilds.
    FValues.Root()->CopyFrom(FDefs.Root());
}

bool KuParams::AnyVisible() const
{
    for (const KuParamEditor &editor : FEditors) {
        if (editor.Visible)
            return true;
    }
    return false;
}

void KuParams::UpdateKUParams()
{
    // Filling the controls may report changes; the flag makes KUParamChange ignore them until the
    // rebuild ends.
    FUpdating = true;
    const auto done = qScopeGuard([this] { FUpdating = false; });
    TXMLItem *root = FDefs.Root();
    // Sized before the loop because Build holds a reference into the list while FillList reads the
    // earlier editors; growing it on the way could invalidate that reference.
    FEditors.resize(std::size_t(root->Count()));
    for (int i = 0; i < root->Count(); ++i)
        Build(i, root->SubItems(i), FEditors[std::size_t(i)]);
}

// The types are 1 for a whole number, 2 for a list, 3 for a number with one decimal and 4 for
// text; others are skipped. A stored value goes before the default in Values.
void KuParams::Build(int Index, TXMLItem *Definition, KuParamEditor &Editor)
{
    Editor.ZType = ChildText(Definition, QStringLiteral("ZType")).toInt();
    if (Editor.ZType < 1 || Editor.ZType > 4)
        return;
    Editor.Name = ChildText(Definition, QStringLiteral("Name"));
    const QString dsc = ChildText(Definition, QStringLiteral("DSC"));
    // A parameter without a description is hidden, but its value is still built and saved.
    Editor.Visible = !dsc.isEmpty();
    Editor.Caption = TranslateText(dsc.isEmpty() ? Editor.Name : dsc);
    const QString values = ChildText(Definition, QStringLiteral("Values"));
    SavedParam saved;
    try {
        saved = FindSaved(FValues.Root(), Editor.Name);
        switch (Editor.ZType) {
        case 1: {
            Editor.Text = QStringLiteral("0");
            if (!values.trimmed().isEmpty()) {
                bool ok = false;
                const int number = values.trimmed().toInt(&ok);
                if (!ok)
                    throw EConvertError(QStringLiteral("{'%s' не является целым числом}"), {values});
                Editor.Text = QString::number(number);
            }
            // A default of 10 with a stored 12.6 shows 13; with a stored 0 the default stays.
            if (saved.Value != 0)
                Editor.Text = QString::number(std::llround(saved.Value));
            break;
        }
        case 3:
            Editor.Text = FormatFloat(QStringLiteral("0.0"), saved.Value != 0 ? saved.Value : AccessoryNumber(values));
            break;
        case 4: Editor.Text = saved.Text.isEmpty() ? values : saved.Text; break;
        default: break;
        }
    } catch (const Exception &e) {
        throw EConvertError(QStringLiteral("{Ошибка конвертации значения поля}: \r\r%s"), {e.Message()});
    }
    // Outside the try above, since FillList raises its own error naming the list line.
    if (Editor.ZType == 2)
        FillList(Index, Definition, Editor, saved.Value);
}

// Each line of Values is a bare number or caption=value=condition. For example, "Wide=70=[W]>5"
// offers Wide with value 70 only while the earlier parameter W is above 5.
void KuParams::FillList(int Index, TXMLItem *Definition, KuParamEditor &Editor, double Saved)
{
    Editor.Captions.clear();
    Editor.Values.clear();
    const QStringList lines = ChildText(Definition, QStringLiteral("Values")).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty())
            continue;
        try {
            double value = 0;
            QString condition;
            bool bare = false;
            // The failure is expected here: a line that is not a number as a whole is read in the
            // caption form. A caption with no value after it gets 0.
            try {
                value = AccessoryNumber(line);
                bare = true;
            } catch (const EConvertError &) {
            }
            if (!bare) {
                value = AccessoryNumber(line.section(QLatin1Char('='), 1, 1));
                // Takes everything after the second equals sign, so the condition may contain
                // equals signs itself.
                condition = line.section(QLatin1Char('='), 2);
            }
            if (!condition.isEmpty()) {
                // Brings the values of the editors before this one into FDefs, from which the loop
                // below replaces each [Name]. With W at 7, "[W]>5" becomes "7>5".
                SaveKuParamsToXML(FDefs, Index);
                const TXMLItem *root = FDefs.Root();
                for (int j = 0; j < Index; ++j) {
                    const TXMLItem *earlier = root->SubItems(j);
                    condition = ReplaceAllStr(QLatin1Char('[') + ChildText(earlier, QStringLiteral("Name")) +
                                                  QLatin1Char(']'),
                                              ChildText(earlier, QStringLiteral("Value")), condition);
                }
                if (!EvaluateCondition(condition))
                    continue;
            }
            Editor.Captions << TranslateText(bare ? line.trimmed() : line.section(QLatin1Char('='), 0, 0));
            Editor.Values << value;
        } catch (const Exception &e) {
            throw EConvertError(QStringLiteral("{Ошибка конвертации значения поля списка}: %s\r\r%s"),
                                {line, e.Message()});
        }
    }
    // The first entry is the default. It also stays selected when the stored value is not in the
    // list, for example because its condition failed; -1 marks an empty list.
    Editor.Selected = Editor.Values.isEmpty() ? -1 : 0;
    for (int k = 0; k < Editor.Values.size(); ++k) {
        if (SameFloat(Editor.Values[k], Saved)) {
            Editor.Selected = k;
            break;
        }
    }
}

// Saving comes before the rebuild, because Build takes its values from FValues and would otherwise
// undo the change.
void KuParams::KUParamChange()
{
    if (FUpdating)
        return;
    SaveKuParamsToXML(FValues, int(FEditors.size()));
    UpdateKUParams();
}

// Writes the first mi editors into the items at the same positions. FillList passes its own index
// to leave out editors not yet rebuilt.
void KuParams::SaveKuParamsToXML(TECXMLParser &XML, int mi) const
{
    TXMLItem *root = XML.Root();
    const int count = std::min({mi, int(FEditors.size()), root->Count()});
    for (int i = 0; i < count; ++i) {
        const KuParamEditor &editor = FEditors[std::size_t(i)];
        TXMLItem *item = root->SubItems(i);
        switch (editor.ZType) {
        case 1:
        case 3: {
            // Parsing and printing again brings "1,50" to "1.5". Text that is not a number raises,
            // with the items before it already written.
            const QString number = AccessoryNumberText(AccessoryNumber(editor.Text));
            SetChild(item, QStringLiteral("Value"), number);
            SetChild(item, QStringLiteral("ValueName"), number);
            break;
        }
        case 2: {
            const bool chosen = editor.Selected >= 0 && editor.Selected < editor.Values.size();
            // With no valid selection both children are emptied, so an earlier choice does not
            // linger.
            SetChild(item, QStringLiteral("Value"),
                     chosen ? AccessoryNumberText(editor.Values[editor.Selected]) : QString());
            SetChild(item, QStringLiteral("ValueName"), chosen ? editor.Captions[editor.Selected] : QString());
            break;
        }
        case 4:
            // Text goes to ValueT, the child that FindSaved reads back as text, and not to Value.
            SetChild(item, QStringLiteral("ValueT"), editor.Text);
            SetChild(item, QStringLiteral("ValueName"), editor.Text);
            break;
        default: break;
        }
    }
}

// Writes all editors into FDefs and joins the shown values with " x ". ZResult 1 gives the value
// alone and 2 puts the description before it, so 100 and a Colour of White give "100 x
// Colour=White"; other parameters are left out.
QString KuParams::Compose()
{
    SaveKuParamsToXML(FDefs, int(FEditors.size()));
    QString text;
    const TXMLItem *root = FDefs.Root();
    for (int i = 0; i < root->Count(); ++i) {
        const TXMLItem *item = root->SubItems(i);
        // Comparing text is enough for numbers, because SaveKuParamsToXML has just written a zero
        // as "0".
        if (ChildText(item, QStringLiteral("SkipZerro")).toInt() != 0 &&
            ChildText(item, QStringLiteral("Value")) == QLatin1String("0"))
            continue;
        const QString shown = ChildText(item, QStringLiteral("ValueName"));
        switch (ChildText(item, QStringLiteral("ZResult")).toInt()) {
        case 1: text = AddStrValue(text, shown, QStringLiteral(" x ")); break;
        case 2:
            text = AddStrValue(text, ChildText(item, QStringLiteral("DSC")) + QLatin1Char('=') + shown,
                               QStringLiteral(" x "));
            break;
        default: break;
        }
    }
    return text;
}
