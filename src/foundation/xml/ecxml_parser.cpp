/*
 * Loads and saves an XML tree as plain text or as a compressed block, with files, streams and byte
 * arrays all passing through the byte forms. LoadFromBytes parses small input at once and hands
 * larger input to a TLoadFromStreamThread that writes into the same tree. Root() is the gate: it
 * waits for such a load, so whatever reads or changes the tree must fetch it there first. The Show
 * handler is shared by all parsers.
 */
#include "foundation/xml/ecxml_parser.h"

#include "foundation/xml/load_from_stream_thread.h"
#include "foundation/xml/scramble_buffer.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_text_form.h"
#include "platform/errors.h"
#include "platform/whole_file.h"

#include <QFile>

namespace {

void OpenFile(QFile &file, QIODevice::OpenMode mode)
{
    if (!file.open(mode))
        throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {file.fileName(), file.errorString()});
}

TECXMLParser::ShowHandler &ShowHandlerSlot()
{
    static TECXMLParser::ShowHandler handler;
    return handler;
}

QByteArray ReadWholeStream(QIODevice &stream)
{
    // A random-access device is read from its beginning, wherever its position stood; a sequential
    // one gives only what is still to come.
    if (!stream.isSequential())
        stream.seek(0);
    return stream.readAll();
}

} // namespace

TECXMLParser::TECXMLParser(QObject *owner)
    : QObject(owner)
    , FRoot(std::make_unique<TXMLItem>(this))
{
    FRoot->SetName(QStringLiteral("Root"));
}

TECXMLParser::~TECXMLParser()
{
    // The tree must outlive a load that still writes into it.
    WaitForLoad();
}

void TECXMLParser::WaitForLoad()
{
    if (FLoadStream) {
        FLoadStream->WaitFor();
        FLoadStream.reset();
    }
}

bool TECXMLParser::IsLoading() const
{
    // This does not wait. A finished load answers false even while its thread object is kept until
    // the next WaitForLoad.
    return FLoadStream && !FLoadStream->Finished();
}

TXMLItem *TECXMLParser::Root()
{
    WaitForLoad();
    return FRoot.get();
}

void TECXMLParser::Clear()
{
    // Root() has waited for any load, so FRoot can be used directly on the next line.
    Root()->Clear();
    FRoot->SetName(QStringLiteral("Node"));
}

void TECXMLParser::Show()
{
    if (const ShowHandler &show = ShowHandlerSlot())
        show(*this);
}

void TECXMLParser::SetShowHandler(ShowHandler handler)
{
    ShowHandlerSlot() = std::move(handler);
}

QByteArray TECXMLParser::SaveToBytes()
{
    return XMLDocumentText(*Root());
}

void TECXMLParser::SaveToStream(QIODevice &Stream, const QString & /*XSL*/)
{
    Stream.write(SaveToBytes());
}

void TECXMLParser::SaveToFile(const QString &FileName)
{
    SaveWholeFile(FileName, SaveToBytes());
}

void TECXMLParser::LoadFromBytes(const QByteArray &bytes)
{
    // Waiting here keeps two loads from writing into the tree at once, and means the thread object
    // replaced below has finished.
    TXMLItem *root = Root();
    // Exactly 102400 bytes are still parsed here; 102401 go to the background.
    if (bytes.size() <= LoadInBackgroundThreshold)
        LoadXMLBytes(*root, bytes);
    else
        FLoadStream = std::make_unique<TLoadFromStreamThread>(root, bytes);
}

void TECXMLParser::LoadFromStream(QIODevice &Stream, bool /*InThread*/)
{
    // The stream is read completely before this returns, so the caller may close it while parsing
    // goes on. Size alone decides about the thread.
    LoadFromBytes(ReadWholeStream(Stream));
}

void TECXMLParser::LoadFromFile(const QString &FileName)
{
    QFile file(FileName);
    OpenFile(file, QIODevice::ReadOnly);
    LoadFromStream(file);
}

QByteArray TECXMLParser::SaveToBytesCompressed(int StartKey, int MultKey, int Key)
{
    // Compression comes before scrambling, and loading must undo the two in the opposite order
    // with the same three numbers.
    QByteArray block = CompressBytes(SaveToBytes(), HighestCompression);
    if (Key != 0)
        ScrambleBuffer(block.data(), block.size(), StartKey, MultKey, Key);
    return block;
}

void TECXMLParser::SaveToStreamCompressed(QIODevice &Stream, int StartKey, int MultKey, int Key)
{
    Stream.write(SaveToBytesCompressed(StartKey, MultKey, Key));
}

void TECXMLParser::LoadFromBytesCompressed(QByteArray block, int StartKey, int MultKey, int Key)
{
    // An empty block is loaded as empty text and never reaches decompression, which would have
    // nothing to inflate.
    if (block.isEmpty()) {
        LoadFromBytes(block);
        return;
    }
    // Works in place, which is why the block is taken by value: the caller's bytes stay as they
    // were.
    if (Key != 0)
        UnscrambleBuffer(block.data(), block.size(), StartKey, MultKey, Key);
    QByteArray text;
    try {
        text = DecompressBytes(block);
    } catch (const EDecompressionError &) {
        // Only unscrambled blocks may be plain text; a scrambled block that
        // does not inflate is damaged or read with the wrong key.
        if (Key != 0)
            throw EDecompressionError(QStringLiteral("{Повреждённые данные или неверный ключ}"));
        // With Key 0, a block that does not inflate is taken as uncompressed XML text.
        text = std::move(block);
    }
    LoadFromBytes(text);
}

void TECXMLParser::LoadFromStreamCompressed(QIODevice &Stream, int StartKey, int MultKey, int Key)
{
    LoadFromBytesCompressed(ReadWholeStream(Stream), StartKey, MultKey, Key);
}

void TECXMLParser::LoadFromFileCompressed(const QString &FileName, int StartKey, int MultKey, int Key)
{
    QFile file(FileName);
    OpenFile(file, QIODevice::ReadOnly);
    LoadFromStreamCompressed(file, StartKey, MultKey, Key);
}
