/*
 * Shows the user notices, applies colour and reserve marks, colours the grid rows and turns a
 * click on the load chart into a calendar click. SetupNotices does the wiring once, with event
 * filters standing in for the click and resize signals that labels and viewports lack. ShowNotice
 * loads the current record, and the layout step then sizes its picture. The tool tip of
 * ImageNotice doubles as the target that a click on the caption opens, and its "Tag" property
 * holds the display mode. Marks go through OfferMarks inside RunMark, which handles their
 * exceptions.
 */
#include "offers/ui/view_offers_f.h"

#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "offers/notices/notice_layout.h"
#include "offers/offer_marks.h"
#include "offers/row_colors.h"
#include "offers/ui/row_style_delegate.h"
#include "offers/ui/view_offers_messages.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/graphic_support.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/db_grid.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

// The notices of the information tab, the colour and reserve marks, the row
// colours of the grids and the load chart's day filter.

namespace {

// This must stay a plain number: NoticePanelCaptionClick tells a help topic from a web address by
// whether the text converts to an int.
const QString EmptyNoticeTopic = QStringLiteral("6071100");

// Runs Action on a click on the watched label, or on a resize of the
// watched scroll box.
class NoticeEvents : public QObject {
public:
    NoticeEvents(QObject *Parent, QEvent::Type Type, std::function<void()> Action)
        : QObject(Parent)
        , FType(Type)
        , FAction(std::move(Action))
    {
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == FType)
            FAction();
        // The event is passed on after the action, so the watched widget still handles it as
        // usual.
        return QObject::eventFilter(Watched, Event);
    }

private:
    QEvent::Type FType;
    std::function<void()> FAction;
};

// The picture of an empty notice when the report host has none.
QImage OwnEmptyNoticePicture()
{
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    // With a one-pixel pen, drawRect puts the right and bottom edges one pixel beyond the
    // rectangle's size. For a 320 by 200 picture the reduced rectangle draws them at 319 and 199,
    // the last visible pixels.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    painter.drawText(picture.rect(), Qt::AlignCenter | Qt::TextWordWrap,
                     TranslateText(QStringLiteral("{Пользовательские уведомления}")));
    return picture;
}

// The value of the field at the grid's row, as the data set holds it.
QVariant RowValue(const DBGrid &Grid, int Row, const char *FieldName)
{
    DataSet *data = Grid.Model()->GetDataSet();
    const Field *field = data ? data->FindField(QLatin1String(FieldName)) : nullptr;
    if (!field)
        return {};
    // The grid's row is mapped to a record first, so the value belongs to the row asked for and
    // not to the data set's current one. A missing set or field gives an invalid QVariant.
    return data->ValueAt(Grid.Model()->RecordOf(Row), field->Index());
}

// Keeps errors of a mark from leaving the Qt slot that started it, since Qt does not support
// exceptions passing through its event loop. EAbort is swallowed and other Exception types are
// shown to the user; anything else still escapes.
template <typename Mark>
void RunMark(Mark &&Action)
{
    try {
        Action();
    } catch (const EAbort &) {
        // the data module has reported the refusal
    } catch (const Exception &error) {
        ShowError(error);
    }
}

} // namespace

void SetupNotices(TViewOffersF &Window, ViewOffersMessages &Messages)
{
    Window.ImageNotice->setProperty("Tag", 0);
    // The label stretches its pixmap to its own size, so the layout only has to resize the label.
    Window.ImageNotice->setScaledContents(true);
    Window.ImageNotice->installEventFilter(
        new NoticeEvents(&Window, QEvent::MouseButtonRelease, [&Window] { Window.ImageNoticeClick(); }));
    Window.NoticePanelCaption->setCursor(Qt::PointingHandCursor);
    Window.NoticePanelCaption->installEventFilter(
        new NoticeEvents(&Window, QEvent::MouseButtonRelease, [&Window] { Window.NoticePanelCaptionClick(); }));
    // The filter sits on the viewport because the layout is worked out from the viewport's size,
    // which also changes when scroll bars come or go.
    Window.ScrollBoxNotice->viewport()->installEventFilter(
        new NoticeEvents(&Window, QEvent::Resize, [&Window] { Window.ScrollBoxNoticeResize(); }));
    QObject::connect(Window.BitBtnNoticePrior, &QPushButton::clicked, &Window, &TViewOffersF::BitBtnNoticePriorClick);
    QObject::connect(Window.BitBtnNoticeNext, &QPushButton::clicked, &Window, &TViewOffersF::BitBtnNoticeNextClick);
    QObject::connect(Window.BitBtnNoticeHide, &QPushButton::clicked, &Window, &TViewOffersF::BitBtnNoticeHideClick);
    QObject::connect(Window.NoticeA, &QAction::triggered, &Window, &TViewOffersF::NoticeAExecute);
    Window.NoticePanel->hide();

    if (DM && DM->Colors->Active()) {
        DataSet &colors = *DM->Colors;
        // Styles are read once, here, and only if the colour table is already open. The loop moves
        // the table's cursor, which is then left on the first row.
        for (colors.First(); !colors.Eof(); colors.Next())
            Messages.RowStyles.AddStyle(colors.FieldByName(QStringLiteral("ID"))->AsInteger(),
                                        colors.FieldByName(QStringLiteral("FC"))->AsInteger(),
                                        colors.FieldByName(QStringLiteral("BC"))->AsInteger());
        colors.First();
    }
    DBGrid *offers = Window.cxGridOffers;
    offers->View()->setItemDelegate(new RowStyleDelegate(
        Messages.RowStyles,
        [offers, &Messages](int Row) {
            // An order's style is chosen from three colours, its own and those of its two
            // statuses; a part below has only its own and one status. The values are read anew at
            // each request, so the delegate needs no refresh when they change.
            return Messages.RowStyles.OfferRowStyle(RowValue(*offers, Row, "Color"),
                                                    RowValue(*offers, Row, "statusnp_colors_id"),
                                                    RowValue(*offers, Row, "status_colors_id"));
        },
        offers->View()));
    DBGrid *parts = Window.cxGridParts;
    parts->View()->setItemDelegate(new RowStyleDelegate(
        Messages.RowStyles,
        [parts, &Messages](int Row) {
            return Messages.RowStyles.PartRowStyle(RowValue(*parts, Row, "Color"),
                                                   RowValue(*parts, Row, "status_colors_id"));
        },
        parts->View()));
}

// SE decides what happens without notices: true shows the placeholder, false returns and leaves
// the panel as it was. Nothing changes either while the information tab is hidden.
void TViewOffersF::ShowNotice(bool SE)
{
    if (!PageControl1->isTabVisible(InfoPage) || !DM)
        return;
    DataSet &notices = *DM->Notice;
    if (!notices.Active() || notices.IsEmpty()) {
        if (!SE)
            return;
        ImageNotice->setToolTip(EmptyNoticeTopic);
        NoticePanelCaption->setToolTip(QString());
        // Both a missing hook and a null image from it lead to the drawn placeholder.
        const QImage empty = OffersHooks().EmptyNoticePicture ? OffersHooks().EmptyNoticePicture() : QImage();
        ImageNotice->setPixmap(QPixmap::fromImage(empty.isNull() ? OwnEmptyNoticePicture() : empty));
        NoticePanelCaption->setText(TranslateText(QStringLiteral("{Пользовательские уведомления}")));
    } else {
        const QString url = notices.FieldByName(QStringLiteral("URL"))->AsString();
        ImageNotice->setToolTip(url);
        NoticePanelCaption->setToolTip(url);
        // a picture that cannot be read leaves the previous one
        const QImage picture = PictureOf(*notices.FieldByName(QStringLiteral("IMG")));
        if (!picture.isNull())
            ImageNotice->setPixmap(QPixmap::fromImage(picture));
        NoticePanelCaption->setText(notices.FieldByName(QStringLiteral("Name"))->AsString());
    }
    // The new picture may differ in size from the last one, so the label is laid out again before
    // the panel appears.
    ScrollBoxNoticeResize();
    // Record numbers count from 1: on record 1 of 3 only Next is enabled, on record 3 only Prior.
    BitBtnNoticePrior->setEnabled(notices.Active() && notices.RecNo() > 1);
    BitBtnNoticeNext->setEnabled(notices.Active() && notices.RecNo() < notices.RecordCount());
    NoticePanel->show();
}

void TViewOffersF::ScrollBoxNoticeResize()
{
    // The label keeps its pixmap at the original size and scales only when painting, so each
    // layout starts from the full picture and repeated resizing loses no quality.
    const QPixmap picture = ImageNotice->pixmap();
    const int mode = ImageNotice->property("Tag").toInt();
    const NoticePictureLayout layout = LayoutNoticePicture(picture.size(), ScrollBoxNotice->viewport()->size(), mode);
    if (!layout.Changed)
        return;
    const Qt::ScrollBarPolicy bars = layout.ScrollBars ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    ScrollBoxNotice->setHorizontalScrollBarPolicy(bars);
    ScrollBoxNotice->setVerticalScrollBarPolicy(bars);
    ScrollBoxNotice->setAlignment(mode == 1 ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignCenter);
    ImageNotice->setFixedSize(layout.Picture.size());
}

void TViewOffersF::ImageNoticeClick()
{
    // Swaps the mode between 0 and 1, which works only while Tag holds one of these two;
    // SetupNotices starts it at 0. Mode 1 aligns the picture to the top left, mode 0 centres it.
    ImageNotice->setProperty("Tag", 1 - ImageNotice->property("Tag").toInt());
    ScrollBoxNoticeResize();
}

void TViewOffersF::NoticePanelCaptionClick()
{
    // The hint is taken from the picture and not from the caption, whose own tool tip is empty for
    // the placeholder.
    const QString hint = ImageNotice->toolTip();
    if (hint.isEmpty())
        return;
    bool topic = false;
    const int number = hint.toInt(&topic);
    // A number never falls through to the browser, even when no help hook is set.
    if (topic) {
        if (OffersHooks().ShowHelpTopic)
            OffersHooks().ShowHelpTopic(number);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromUserInput(hint));
}

void TViewOffersF::BitBtnNoticeNextClick()
{
    DM->Notice->Next();
    ShowNotice(true);
}

void TViewOffersF::BitBtnNoticePriorClick()
{
    DM->Notice->Prior();
    ShowNotice(true);
}

void TViewOffersF::BitBtnNoticeHideClick()
{
    // A zero interval fires once control is back in the event loop, so this click is finished
    // before the timer acts.
    TimerHide->start(0);
}

void TViewOffersF::NoticeAExecute() {}

void TViewOffersF::ChColorsClick(QAction *Item)
{
    // Tag is the ID of the colour row the menu item was built from. OfferMarks is created for this
    // one call and needs both the data module and FMessages to exist.
    RunMark([&] { OfferMarks(*DM, *FMessages).ChColorsClick(Item->property("Tag").toInt()); });
}

void TViewOffersF::ChColorsClickParts(QAction *Item)
{
    RunMark([&] { OfferMarks(*DM, *FMessages).ChColorsClickParts(Item->property("Tag").toInt()); });
}

void TViewOffersF::PR0Click(QAction *Item)
{
    const int j = Item->property("Tag").toInt();
    const Field *field = DM->offers->FindField(OfferMarks::ReserveFieldName(j));
    // The user sees the field's display label, or the raw field name if the orders set lacks that
    // field.
    const QString label = field ? field->DisplayLabel() : OfferMarks::ReserveFieldName(j);
    RunMark([&] { OfferMarks(*DM, *FMessages).PR0Click(j, label); });
}

void TViewOffersF::ChartManClickSeries(int ValueIndex)
{
    // ValueIndex is a number of days after the base, which is the calendar's selected date if
    // RadioButton9 is checked and today otherwise.
    const QDate base = RadioButton9->isChecked() ? MonthCalendar1->selectedDate() : QDate::currentDate();
    const QDate day = base.addDays(ValueIndex);
    MonthCalendar1->setSelectedDate(day);
    // Setting the date from code does not emit clicked, so it is emitted by hand to run the
    // calendar's handlers while the chosen day is selected.
    Q_EMIT MonthCalendar1->clicked(day);
    // Restoring the base keeps the next click counting from the same day. With 10 March as base,
    // index 3 filters on 13 March; without this line a second click on it would give 16 March
    // while RadioButton9 is checked.
    MonthCalendar1->setSelectedDate(base);
}
