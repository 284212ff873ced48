/*
 * Puts a group box of clickable labels on a page and keeps their texts in step with the global
 * objects. AddGlobalObjectLabels creates one LabelEvents per call, builds a caption and a label
 * from each table row, and installs it as event filter on the labels and the page. Showing the
 * page refreshes the texts; releasing the mouse on a label opens or creates its object and
 * refreshes again. Table rows and widgets are matched by object name alone.
 */
#include "catalogue/ui/global_object_labels.h"

#include "catalogue/object_names.h"
#include "catalogue/record_objects.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/object_refs.h"
#include "foundation/lang/translation.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>

namespace {

// Name becomes the widget's object name and must be unique on the page. Tag is what a click passes
// to GlobalObjects() to get the object's name, while Object supplies the caption and the text
// given to RefreshObject. Params goes to OpenOrCreateObject.
struct GlobalLabel {
    const char *Name;
    int Tag;
    const char *Object;
    const char *Params;
    bool Hidden;
};

const char *const ProfileParams = "Длина,Угол1,Угол2,Вертикаль,Горизонталь,ПодУглом";
const char *const SashParams = "ШСФ,ВСФ,Штульп,ТипОткрывания,КодОткрывания";

// Hidden alone decides visibility, not the sign of the tag: the rows with negative tags are
// hidden, but so is op3 with tag 3. Object and Params are UTF-8 literals and have to be read with
// fromUtf8.
QList<GlobalLabel> LabelsOf(GlobalLabelPage Which)
{
    switch (Which) {
    case GlobalLabelPage::Systems:
        return {{"p1", 1, "Конструкция", "Ширина,Высота", false},
                {"p2", 2, "Монтаж", "", false},
                {"p3", 3, "Наценки", "Ширина,Высота", false},
                {"p4", -4, "OConstruction", "Ширина,Высота", true},
                {"p5", -5, "PConstruction", "Ширина,Высота", true},
                {"p6", -6, "MConstruction", "Ширина,Высота", true},
                {"p7", -7, "PConstruction_K", "", true},
                {"p8", 8, "Конструкция_Монтаж", "Ширина,Высота", false},
                {"p9", 9, "Стеклопакет", "Ширина,Высота", false}};
    case GlobalLabelPage::MainProfiles:
        return {{"op1", 1, "рама", ProfileParams, false},   {"op2", 2, "импост", ProfileParams, false},
                {"op3", 3, "вн.импост", ProfileParams, true}, {"op4", 4, "створка", ProfileParams, false},
                {"op5", 5, "штульп", ProfileParams, false}, {"op6", 6, "штапик", ProfileParams, false}};
    case GlobalLabelPage::Fittings:
        return {{"f1", -1, "Stvorka", SashParams, true},
                {"f2", -2, "PStvorka", SashParams, true},
                {"f3", 3, "СтворкаВСборе", SashParams, false}};
    }
    return {};
}

// Clicks on the labels and the page's show.
class LabelEvents : public QObject {
public:
    // The page is the parent, so the filter lives as long as the page and needs no other owner.
    LabelEvents(QWidget *Page, GlobalLabelPage Which)
        : QObject(Page), FPage(Page), FLabels(LabelsOf(Which))
    {
    }

    void Refresh()
    {
        // Hidden labels are refreshed as well, and a row whose label is not found is skipped.
        for (const GlobalLabel &label : FLabels) {
            if (auto *shown = FPage->findChild<QLabel *>(QString::fromLatin1(label.Name)))
                RefreshObject(shown, QString::fromUtf8(label.Object));
        }
    }

    // Opens or creates the object of the label (p1Click, op1Click, f1Click).
    void Click(const GlobalLabel &Label)
    {
        // Refreshed before the click is acted on, and again afterwards because the object may only
        // just have come into being.
        Refresh();
        const QString name = GlobalObjects().Name(Label.Tag);
        OpenOrCreateObject({name, QString::fromUtf8(Label.Params), {}, {}});
        Refresh();
    }

    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // Show is not consumed: control falls through to the base filter, and the page still
        // handles its own event.
        if (Watched == FPage && Event->type() == QEvent::Show) {
            TConfigF::Guarded([this] { Refresh(); });
        } else if (Event->type() == QEvent::MouseButtonRelease) {
            for (const GlobalLabel &label : FLabels) {
                auto *shown = qobject_cast<QLabel *>(Watched);
                // A disabled label falls through without action. Returning true after a match ends
                // the search and keeps the release from the label itself.
                if (shown && shown->isEnabled() && shown->objectName() == QLatin1String(label.Name)) {
                    TConfigF::Guarded([this, &label] { Click(label); });
                    return true;
                }
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

    const QList<GlobalLabel> &Labels() const { return FLabels; }

private:
    QWidget *FPage;
    QList<GlobalLabel> FLabels;
};

} // namespace

void AddGlobalObjectLabels(QWidget *Page, GlobalLabelPage Which)
{
    auto *events = new LabelEvents(Page, Which);
    events->setObjectName(QStringLiteral("GlobalObjectLabels"));
    auto *box = new QGroupBox(TranslateText(QStringLiteral("{Глобальные объекты}")), Page);
    box->setObjectName(QStringLiteral("GroupBoxGlobalObjects"));
    auto *grid = new QGridLayout(box);
    int row = 0;
    for (const GlobalLabel &label : events->Labels()) {
        auto *caption = new QLabel(QString::fromUtf8(label.Object) + QLatin1Char(':'), box);
        auto *shown = new QLabel(box);
        shown->setObjectName(QString::fromLatin1(label.Name));
        shown->setProperty("Tag", label.Tag);
        shown->setCursor(Qt::PointingHandCursor);
        shown->installEventFilter(events);
        // Hidden rows get their widgets too. On the Fittings page rows 0 and 1 stay invisible, and
        // row 2 alone shows the caption "СтворкаВСборе:".
        caption->setVisible(!label.Hidden);
        shown->setVisible(!label.Hidden);
        grid->addWidget(caption, row, 0);
        grid->addWidget(shown, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    // The page must already have a layout here.
    Page->layout()->addWidget(box);
    // The labels have no text until the first refresh, so a page that is already visible needs
    // RefreshGlobalObjectLabels or another show.
    Page->installEventFilter(events);
}

void RefreshGlobalObjectLabels(QWidget *Page)
{
    // LabelEvents declares no Q_OBJECT and cannot be searched by its own type. The cast relies on
    // no other direct child of the page bearing this name; a page without labels is left alone.
    if (auto *events = Page->findChild<QObject *>(QStringLiteral("GlobalObjectLabels"), Qt::FindDirectChildrenOnly))
        static_cast<LabelEvents *>(events)->Refresh();
}
