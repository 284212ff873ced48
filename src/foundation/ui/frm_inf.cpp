/*
 * Places windows on the screen and remembers where the user left them. A TFrmInf restores the
 * position in its constructor, then watches the form through an event filter and stores X and Y at
 * each hide. The form needs its object name before the TFrmInf is made, because RegKey ends with
 * it.
 */
#include "foundation/ui/frm_inf.h"

#include "foundation/ui/registry_layout_store.h"
#include "foundation/utils/registry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <limits>

namespace {

QRect ScreenOf(const QWidget *form)
{
    const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 800, 600);
}

} // namespace

void CenterForm(QWidget *form)
{
    const QRect screen = ScreenOf(form);
    form->move((screen.width() - form->width()) / 2, (screen.height() - form->height()) / 2);
}

void KeepFormOnScreen(QWidget *form)
{
    const QRect screen = ScreenOf(form);
    // A form 300 wide at x 1700 ends at 2000, beyond a screen 1920 wide, and is centred.
    if (form->x() < 0 || form->y() < 0 || form->x() + form->width() > screen.width() ||
        form->y() + form->height() > screen.height())
        CenterForm(form);
}

TFrmInf::TFrmInf(QWidget *form)
    : QObject(form)
    , FForm(form)
{
    setObjectName(QStringLiteral("FrmInf"));
    RestorePosition();
    form->installEventFilter(this);
}

TFrmInf::~TFrmInf()
{
    // Destroyed with its form, the form is already gone; destroyed alone, it stores.
    if (FForm)
        StorePosition();
}

QString TFrmInf::RegKey() const
{
    return QStringLiteral("\\Software\\Qel\\Inf\\") + ProgramFileName() + QLatin1Char('\\') + FForm->objectName();
}

void TFrmInf::RestorePosition()
{
    // The smallest int marks a value that is not there, as 0 and negative numbers can be real
    // positions.
    const int missing = std::numeric_limits<int>::min();
    const int x = LoadIntegerFromRegistry(RegistryCurrentUser, RegKey(), QStringLiteral("X"), missing);
    const int y = LoadIntegerFromRegistry(RegistryCurrentUser, RegKey(), QStringLiteral("Y"), missing);
    if (x == missing || y == missing) {
        CenterForm(FForm);
        return;
    }
    FForm->move(x, y);
    KeepFormOnScreen(FForm);
}

void TFrmInf::StorePosition() const
{
    // A failed write is dropped and the position is simply not updated. The destructor calls this
    // too, and an exception must not leave a destructor.
    try {
        SaveStringsToRegistry(RegistryCurrentUser, RegKey(),
                              {{QStringLiteral("X"), QString::number(FForm->x())},
                               {QStringLiteral("Y"), QString::number(FForm->y())}});
    } catch (const ERegistryException &) {
    }
}

bool TFrmInf::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FForm && event->type() == QEvent::Hide)
        StorePosition();
    return QObject::eventFilter(watched, event);
}
