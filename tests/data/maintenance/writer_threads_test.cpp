/*
 * Tests the places that hold the save and statistics writers: how a writer is joined, replaced and
 * freed, and in what order. Each TestWriter notes its steps in a shared list, whose order shows
 * who waited for whom. A writer blocks until the main thread answers it, so the joins under test
 * must go on serving events while they wait.
 */
#include "data/maintenance/writer_threads.h"

#include "data/brsrv.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A writer that asks the main thread something (as a writer shows a row
// error) before it writes, and notes when it is freed.
class TestWriter : public QThread {
public:
    TestWriter(QString name, QStringList &events)
        : FName(std::move(name))
        , FEvents(events)
    {
    }
    ~TestWriter() override
    {
        // Joins while FName and FEvents still exist, since run uses both. For a thread that was
        // never started, wait returns at once.
        wait();
        FEvents << FName + QStringLiteral(" freed");
    }

protected:
    void run() override
    {
        // The call runs in the main thread while the writer stands still. A join that did not
        // serve events would deadlock here. It also keeps changes to the list in one thread, so it
        // needs no lock.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { FEvents << FName + QStringLiteral(" asked"); },
            Qt::BlockingQueuedConnection);
        msleep(50);
    }

private:
    QString FName;
    QStringList &FEvents;
};

} // namespace

TEST(WriterThreads, WaitForPThreadsJoinsAndFreesTheSaveWriterThenTheStatisticsWriter)
{
    QStringList events;
    auto statistics = std::make_unique<TestWriter>(QStringLiteral("statistics"), events);
    auto save = std::make_unique<TestWriter>(QStringLiteral("save"), events);
    // Kept for comparing addresses; ownership moves to SetWriter below.
    TestWriter *saveWriter = save.get();
    statistics->start();
    save->start();
    SetWriter(WriterThread::Statistics, std::move(statistics));
    SetWriter(WriterThread::Save, std::move(save));
    EXPECT_EQ(CurrentWriter(WriterThread::Save), saveWriter);

    WaitForPThreads();
    EXPECT_EQ(CurrentWriter(WriterThread::Save), nullptr);
    EXPECT_EQ(CurrentWriter(WriterThread::Statistics), nullptr);
    ASSERT_EQ(events.size(), 4) << events.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(events.contains(QStringLiteral("save asked")));
    EXPECT_TRUE(events.contains(QStringLiteral("statistics asked")));
    // The statistics writer was started and set first but is freed last, so the order comes from
    // WaitForPThreads.
    EXPECT_LT(events.indexOf(QStringLiteral("save freed")), events.indexOf(QStringLiteral("statistics freed")));
    // Nothing left to join.
    WaitForPThreads();
    EXPECT_EQ(events.size(), 4);
}

TEST(WriterThreads, ANewWriterWaitsForThePreviousOneAndAnUnstartedWriterNeverRuns)
{
    QStringList events;
    auto first = std::make_unique<TestWriter>(QStringLiteral("first"), events);
    TestWriter *firstWriter = first.get();
    first->start();
    SetWriter(WriterThread::Save, std::move(first));
    // The previous writer has finished its work before the next one is held.
    SetWriter(WriterThread::Save, std::make_unique<TestWriter>(QStringLiteral("refused"), events));
    // The second SetWriter returned only after the first writer had been answered, joined and
    // freed.
    EXPECT_EQ(events, (QStringList{QStringLiteral("first asked"), QStringLiteral("first freed")}));
    EXPECT_NE(CurrentWriter(WriterThread::Save), firstWriter);

    // The refused writer was never started, so joining just frees it.
    JoinWriter(WriterThread::Save);
    EXPECT_EQ(events.constLast(), QStringLiteral("refused freed"));
    EXPECT_FALSE(events.contains(QStringLiteral("refused asked")));
}

TEST(WriterThreads, TheAccessModuleJoinsTheWritersBeforeItCloses)
{
    QStringList events;
    auto module = std::make_unique<TBRSRV>();
    auto writer = std::make_unique<TestWriter>(QStringLiteral("statistics"), events);
    writer->start();
    SetWriter(WriterThread::Statistics, std::move(writer));
    // The module was never handed the writer, yet destroying it must join the one that is held.
    module.reset();
    EXPECT_EQ(CurrentWriter(WriterThread::Statistics), nullptr);
    EXPECT_EQ(events, (QStringList{QStringLiteral("statistics asked"), QStringLiteral("statistics freed")}));
}
