/*
 * Checks how a batch of exchange files is sorted, handed to the reader for its extension and
 * stopped. The readers are replaced by recorders that can change the answer and client passed on
 * to the next file.
 */
#include "offers/exchange/offer_batch.h"

#include <gtest/gtest.h>

namespace {

// Each reader call as "reader:file:answer:client" on entry.
struct Calls {
    QStringList List;
    // The readers keep a pointer to this object, so it has to outlive the batch.
    OfferBatch Batch(const QString &StopAt = QString())
    {
        OfferBatch batch;
        const auto reader = [this, StopAt](const char *Name) {
            return [this, Name, StopAt](const QString &File, int &Answer, int &ClientID) {
                List << QStringLiteral("%1:%2:%3:%4").arg(QLatin1String(Name), File).arg(Answer).arg(ClientID);
                ClientID = 5; // the picker's choice serves the rest of the batch
                // Leaves the answer that ends the batch after this file.
                if (File == StopAt)
                    Answer = 13;
            };
        };
        batch.Exchange = reader("xml");
        batch.Older = reader("bro");
        batch.Model = [this](const QString &File) { List << QStringLiteral("model:") + File; };
        return batch;
    }
};

} // namespace

// The folder of the batch, the first file's in name order, is told before
// any file is read.
TEST(OfferBatchTest, FilesGoInNameOrderToTheReaderOfTheirKindSharingAnswerAndClient)
{
    Calls calls;
    OfferBatch batch = calls.Batch();
    batch.Folder = [&calls](const QString &Folder) { calls.List << QStringLiteral("folder:") + Folder; };
    // The extension counts whatever its case, and the text file reaches no reader. The first
    // reader gets client 0, the later ones the 5 it left.
    batch.Run({QStringLiteral("/in/c.BRO"), QStringLiteral("/in/a.bxo"), QStringLiteral("/in/d.txt"),
               QStringLiteral("/in/b.brm"), QStringLiteral("/in/e.bxu"), QStringLiteral("/mail/z.bxo")},
              false);
    EXPECT_EQ(calls.List, (QStringList{QStringLiteral("folder:/in"), QStringLiteral("xml:/in/a.bxo:7:0"),
                                       QStringLiteral("model:/in/b.brm"),
                                       QStringLiteral("bro:/in/c.BRO:7:5"), QStringLiteral("xml:/in/e.bxu:7:5"),
                                       QStringLiteral("xml:/mail/z.bxo:7:5")}));
}

TEST(OfferBatchTest, NoToAllStopsTheBatchAndNeverPickPassesMinusOne)
{
    Calls calls;
    calls.Batch(QStringLiteral("b.bxo")).Run({QStringLiteral("c.bxo"), QStringLiteral("b.bxo"), QStringLiteral("a.bro")}, true);
    // The names sort as a, b, c, so the stop at b keeps c from being read.
    EXPECT_EQ(calls.List, (QStringList{QStringLiteral("bro:a.bro:7:-1"), QStringLiteral("xml:b.bxo:7:5")}));
}
