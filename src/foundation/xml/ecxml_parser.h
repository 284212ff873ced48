#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class TLoadFromStreamThread;
class TXMLItem;

// An XML document: owns one root element and stores it as indented UTF-8
// text or as a zlib-compressed, optionally scrambled block. Streams over
// LoadInBackgroundThreshold bytes are parsed on a background thread; every
// access goes through Root(), which waits for that load.
class TECXMLParser : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 LoadInBackgroundThreshold = 102400;

    explicit TECXMLParser(QObject *owner = nullptr);
    ~TECXMLParser() override;

    TXMLItem *Root();
    // Empties the root and renames it "Node".
    void Clear();
    // Shows the tree in a modal window; the user interface installs the
    // window with SetShowHandler, without one nothing is shown.
    void Show();
    using ShowHandler = std::function<void(TECXMLParser &)>;
    static void SetShowHandler(ShowHandler handler);

    void SaveToStream(QIODevice &Stream, const QString &XSL = QString());
    void SaveToFile(const QString &FileName);
    void LoadFromStream(QIODevice &Stream, bool InThread = false);
    void LoadFromFile(const QString &FileName);

    // The whole text form compressed at zlib level 9, scrambled with the key
    // triple when Key is not 0.
    void SaveToStreamCompressed(QIODevice &Stream, int StartKey, int MultKey, int Key);
    void LoadFromStreamCompressed(QIODevice &Stream, int StartKey, int MultKey, int Key);
    void LoadFromFileCompressed(const QString &FileName, int StartKey, int MultKey, int Key);

    // The byte forms behind the stream operations, for blobs and payloads.
    QByteArray SaveToBytes();
    QByteArray SaveToBytesCompressed(int StartKey, int MultKey, int Key);
    void LoadFromBytes(const QByteArray &bytes);
    void LoadFromBytesCompressed(QByteArray block, int StartKey, int MultKey, int Key);

    // Whether a background load is still pending (for tests and diagnostics).
    bool IsLoading() const;

private:
    void WaitForLoad();

    std::unique_ptr<TXMLItem> FRoot;
    std::unique_ptr<TLoadFromStreamThread> FLoadStream;
};
