/*
 * Checks how XML documents are compressed, scrambled, loaded back and, when large, loaded in the
 * background. Saving turns the tree into text, deflates it and then scrambles the block with three
 * numbers; loading undoes these steps with the same three. Root() is the point where a reader
 * meets a background load: it returns once the tree is complete. The helpers build a sample tree
 * and open byte arrays as streams.
 */
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/scramble_buffer.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <memory>
#include <vector>

namespace {

// The numbers are handed over in this order to scrambling and unscrambling, and a block can be
// read back just with the triple that wrote it.
struct KeyTriple {
    int start;
    int mult;
    int key;
};

void FillModel(TECXMLParser &doc, int count)
{
    TXMLItem *root = doc.Root();
    root->SetName(QStringLiteral("Модель"));
    for (int i = 0; i < count; ++i) {
        // New() makes a child with a generated name, so the bars stay apart, while NamedItem()
        // creates the two fields on first use.
        TXMLItem *bar = root->New();
        bar->NamedItem(QStringLiteral("Профиль"))->SetText(QStringLiteral("Рама %1").arg(i));
        bar->NamedItem(QStringLiteral("L"))->SetAsFloat(1000.5 + i);
    }
}

QBuffer *OpenRead(QBuffer &buffer, const QByteArray &bytes)
{
    // QBuffer ignores setData() while it is open, so the buffer passed in must still be closed. It
    // must also outlive the returned pointer, which refers to it.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return &buffer;
}

} // namespace

TEST(XMLCompressed, ScrambleThenUnscrambleGivesTheBytesBack)
{
    QByteArray original(4096, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char &byte : original)
        byte = char(random.bounded(256));
    // The last triple is negative throughout, so the arithmetic has to wrap in the same way in
    // both directions.
    for (const KeyTriple triple : {KeyTriple{256, 3, 1}, KeyTriple{12345, 54321, 77}, KeyTriple{-1, -7, -100}}) {
        QByteArray data = original;
        ScrambleBuffer(data.data(), data.size(), triple.start, triple.mult, triple.key);
        // Guards against a pair of functions that do nothing, which would pass the comparison
        // further down.
        EXPECT_NE(data, original);
        UnscrambleBuffer(data.data(), data.size(), triple.start, triple.mult, triple.key);
        EXPECT_EQ(data, original);
    }
    QByteArray data("abc");
    // A size of zero or below must leave the bytes alone.
    ScrambleBuffer(data.data(), 0, 1, 2, 3);
    ScrambleBuffer(data.data(), -5, 1, 2, 3);
    EXPECT_EQ(data, QByteArray("abc"));
}

TEST(XMLCompressed, ScrambleFollowsTheRunningKey)
{
    // k starts at 0x1234: first byte XOR 0x12; then k = (out + k) * 2 + 1.
    QByteArray data("\x00\x00", 2);
    ScrambleBuffer(data.data(), data.size(), 0x1234, 2, 1);
    EXPECT_EQ(quint8(data[0]), 0x12);
    // With numbers: 0x12 + 0x1234 = 0x1246, doubled plus one is 0x248D, and its second-lowest byte
    // 0x24 masks the next zero byte.
    const quint32 k = (0x12 + 0x1234) * 2 + 1;
    EXPECT_EQ(quint8(data[1]), quint8(k >> 8));
}

TEST(XMLCompressed, RoundTripsPlainAndScrambled)
{
    TECXMLParser doc;
    FillModel(doc, 50);
    const QByteArray text = doc.SaveToBytes();
    for (const KeyTriple triple : {KeyTriple{0, 0, 0}, KeyTriple{4513, 1741, 9431}}) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // The save must start at the stream's current position and leave these six bytes alone;
        // mid(6) then cuts out the block.
        out.write("prefix");
        doc.SaveToStreamCompressed(out, triple.start, triple.mult, triple.key);
        const QByteArray block = out.data().mid(6);
        // With key 0 the block isn't scrambled, so plain inflating must give the saved text.
        if (triple.key == 0) {
            EXPECT_EQ(DecompressBytes(block), text);
        }

        TECXMLParser copy;
        QBuffer in;
        copy.LoadFromStreamCompressed(*OpenRead(in, block), triple.start, triple.mult, triple.key);
        EXPECT_EQ(copy.SaveToBytes(), text);
    }
}

TEST(XMLCompressed, KeyZeroAcceptsPlainTextWithOrWithoutByteOrderMark)
{
    for (const QByteArray &plain : {QByteArray("\xEF\xBB\xBF<A>\xD0\xAF</A>"), QByteArray("<A>1</A>")}) {
        TECXMLParser doc;
        // Uncompressed text is accepted when the key is 0; start and mult are nonzero here to show
        // that the key alone decides.
        doc.LoadFromBytesCompressed(plain, 1, 2, 0);
        EXPECT_EQ(doc.Root()->Name(), QStringLiteral("A"));
    }
    TECXMLParser empty;
    // Empty input isn't an error, even with a nonzero key. It leaves a root with neither name nor
    // children.
    empty.LoadFromBytesCompressed(QByteArray(), 1, 2, 3);
    EXPECT_EQ(empty.Root()->Name(), QString());
    EXPECT_EQ(empty.Root()->Count(), 0);
}

TEST(XMLCompressed, ScrambledBlockThatDoesNotInflateRaisesAndKeepsTheTree)
{
    TECXMLParser doc;
    FillModel(doc, 5);
    const QByteArray block = doc.SaveToBytesCompressed(4513, 1741, 9431);

    TECXMLParser target;
    target.Root()->NamedItem(QStringLiteral("Keep"))->SetText(QStringLiteral("1"));
    // Three ways to fail: a key off by one, half a block, and plain XML, which a nonzero key
    // doesn't allow.
    EXPECT_THROW(target.LoadFromBytesCompressed(block, 4513, 1741, 9432), EDecompressionError);
    EXPECT_THROW(target.LoadFromBytesCompressed(block.left(block.size() / 2), 4513, 1741, 9431),
                 EDecompressionError);
    EXPECT_THROW(target.LoadFromBytesCompressed(QByteArray("<A>plain</A>"), 4513, 1741, 9431),
                 EDecompressionError);
    // NamedItem() would create a missing child with empty text, so it's the text "1" that proves
    // the old tree survived the failed loads.
    EXPECT_EQ(target.Root()->NamedItem(QStringLiteral("Keep"))->Text(), QStringLiteral("1"));
}

TEST(XMLCompressed, CompressesAtTheHighestLevelAndRejectsBrokenStreams)
{
    const QByteArray data = QByteArray("Рама 1000 x 1400; ").repeated(500);
    QBuffer source;
    OpenRead(source, data);
    QBuffer dest;
    dest.open(QIODevice::WriteOnly);
    CompressStream(source, dest);
    // compress2() takes the room available in size and puts the real length there, hence the
    // left() in the comparison.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray best(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(best.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), Z_BEST_COMPRESSION);
    EXPECT_EQ(dest.data(), best.left(qsizetype(size)));

    // Inflating stops after the stream, leaving what follows it unread.
    QBuffer joined;
    OpenRead(joined, dest.data() + "tail");
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    // The decompressor has to hand back input it read ahead, or "tail" would be lost to the next
    // reader of the stream.
    DecompressStream(joined, output);
    EXPECT_EQ(output.data(), data);
    EXPECT_EQ(joined.readAll(), QByteArray("tail"));

    EXPECT_THROW(DecompressBytes(QByteArray("not zlib")), EDecompressionError);
    // A stream cut off after 20 bytes starts correctly but has no end, and must raise instead of
    // giving partial data.
    EXPECT_THROW(DecompressBytes(dest.data().left(20)), EDecompressionError);
}

TEST(XMLCompressed, LargeStreamsLoadInTheBackground)
{
    // Build texts of exactly the threshold and one byte more.
    const QByteArray head("\xEF\xBB\xBF<R>");
    const QByteArray tail("</R>");
    for (const qint64 size : {TECXMLParser::LoadInBackgroundThreshold, TECXMLParser::LoadInBackgroundThreshold + 1}) {
        // Head and tail take 6 and 4 bytes, so the filler is ten bytes shorter than the wanted
        // size.
        QByteArray text = head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
        ASSERT_EQ(text.size(), size);
        TECXMLParser doc;
        {
            QBuffer in;
            doc.LoadFromStream(*OpenRead(in, text));
        } // the caller may free its stream at once
        const bool background = size > TECXMLParser::LoadInBackgroundThreshold;
        // Beyond the threshold nothing is asserted at this point, since a background load may
        // already have finished. At the threshold itself the load must be complete on return.
        if (!background) {
            EXPECT_FALSE(doc.IsLoading());
        }
        EXPECT_EQ(doc.Root()->Name(), QStringLiteral("R"));
        EXPECT_EQ(doc.Root()->Text().size(), size - head.size() - tail.size());
        EXPECT_FALSE(doc.IsLoading());
    }
}

TEST(XMLCompressed, BackgroundLoadOfACompressedFileFinishesBeforeRootIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xmz"));
    TECXMLParser doc;
    FillModel(doc, 5000);
    // Makes sure the text is long enough for a background load; a smaller model would pass without
    // testing one.
    ASSERT_GT(doc.SaveToBytes().size(), TECXMLParser::LoadInBackgroundThreshold);
    {
        // The block closes the file, so the whole stream is on disk before it's loaded.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        doc.SaveToStreamCompressed(file, 1, 2, 3);
    }
    TECXMLParser copy;
    copy.LoadFromFileCompressed(path, 1, 2, 3);
    EXPECT_EQ(copy.Root()->Count(), 5000);
    EXPECT_EQ(copy.Root()->SubItems(4999)->NamedItem(QStringLiteral("профиль"))->Text(), QStringLiteral("Рама 4999"));

    // Destroying a document while its load still runs waits for the load.
    auto pending = std::make_unique<TECXMLParser>();
    pending->LoadFromFileCompressed(path, 1, 2, 3);
    pending.reset();
}

// More large loads at once than the background has threads, read in the
// reverse order, some by the background and some by the reader; a text taken
// out of a tree outlives the document.
TEST(XMLCompressed, ManyBackgroundLoadsEachGiveTheirOwnTree)
{
    constexpr int Documents = 24;
    std::vector<QByteArray> texts;
    for (int d = 0; d < Documents; ++d) {
        TECXMLParser doc;
        // The number of bars differs per document, so a tree delivered to the wrong document shows
        // up in Count().
        FillModel(doc, 3000 + d);
        texts.push_back(doc.SaveToBytes());
        ASSERT_GT(texts.back().size(), TECXMLParser::LoadInBackgroundThreshold);
    }
    std::vector<std::unique_ptr<TECXMLParser>> docs;
    // The loads are all started before the first Root() call, so they compete for the threads.
    for (const QByteArray &text : texts) {
        docs.push_back(std::make_unique<TECXMLParser>());
        docs.back()->LoadFromBytes(text);
    }
    QString kept;
    for (int d = Documents - 1; d >= 0; --d) {
        TXMLItem *root = docs[size_t(d)]->Root();
        ASSERT_EQ(root->Count(), 3000 + d);
        EXPECT_FALSE(docs[size_t(d)]->IsLoading());
        // For document d the last bar has index 2999 + d. The loop ends with d = 0, which leaves
        // "Рама 2999" in kept after the last document is gone.
        kept = root->SubItems(root->Count() - 1)->NamedItem(QStringLiteral("Профиль"))->Text();
        EXPECT_EQ(kept, QStringLiteral("Рама %1").arg(2999 + d));
        docs[size_t(d)].reset();
    }
    EXPECT_EQ(kept, QStringLiteral("Рама 2999"));
}
