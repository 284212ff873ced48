/*
 * Takes over Ctrl+Tab in a tab widget through an event filter, which gets the key before the
 * widget's own handler does.
 */
#include "foundation/ui/tab_keys.h"

#include <QKeyEvent>
#include <QTabWidget>

namespace {

// The key reaches the tab widget from whichever of its controls has the
// focus; the widget's own handling would stop on a hidden page.
class TabKeyFilter : public QObject {
public:
    explicit TabKeyFilter(QTabWidget *Tabs)
        : QObject(Tabs)
        , FTabs(Tabs)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!tab || !(key->modifiers() & Qt::ControlModifier))
            return QObject::eventFilter(watched, event);
        // Qt usually reports Shift+Tab as Key_Backtab, so either that key or the Shift modifier
        // means a step back.
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        const int count = FTabs->count();
        int page = FTabs->currentIndex();
        for (int pass = 1; pass < count; ++pass) {
            // Adding count - 1 steps back without going negative: with 4 pages, page 0 gives (0 +
            // 3) % 4 = 3. The loop tries each other page once, and if none is usable the current
            // page stays.
            page = (page + (back ? count - 1 : 1)) % count;
            if (FTabs->isTabVisible(page) && FTabs->isTabEnabled(page)) {
                FTabs->setCurrentIndex(page);
                break;
            }
        }
        // The key is consumed even when no page was found; otherwise the widget's own handling
        // would still run.
        return true;
    }

private:
    QTabWidget *FTabs;
};

} // namespace

void StepOverHiddenTabs(QTabWidget *Tabs)
{
    Tabs->installEventFilter(new TabKeyFilter(Tabs));
}
