/*
 * Converts texts between QString and the bytes of a connection's character set. Find maps a name
 * to one of two shared codec objects, and callers then work through the FbCodec interface. Both
 * objects are constant once built and live until the process ends, so callers may keep the pointer
 * and must not delete it.
 */
#include "platform/fb/fb_codec.h"

#include "platform/ansi_code_page.h"

#include <array>
#include <vector>

namespace {

class Utf8Codec : public FbCodec {
public:
    QString Name() const override { return QStringLiteral("UTF8"); }
    int Id() const override { return 4; }
    QString Decode(const char *data, qsizetype size) const override { return QString::fromUtf8(data, size); }
    bool Encode(const QString &text, QByteArray &bytes) const override
    {
        bytes = text.toUtf8();
        return true;
    }
};

// A single-byte set through two tables built once from the ANSI code page, so
// encoding is a lookup and an unmapped character is seen, not replaced.
class Win1251Codec : public FbCodec {
public:
    Win1251Codec()
        : FEncode(0x10000, -1)
    {
        // If byte 0xC0 decodes to U+0410, FDecode[0xC0] becomes 0x0410 and FEncode[0x0410] becomes
        // 192. A byte without a character gets no entry in FEncode.
        for (int byte = 0; byte < 256; ++byte) {
            const char c = char(byte);
            const QString decoded = AnsiToText(QByteArrayView(&c, 1));
            const char16_t unicode = decoded.size() == 1 ? decoded.at(0).unicode() : u'\uFFFD';
            FDecode[byte] = unicode;
            if (unicode != u'\uFFFD')
                FEncode[unicode] = short(byte);
        }
    }
    QString Name() const override { return QStringLiteral("WIN1251"); }
    int Id() const override { return 52; }
    QString Decode(const char *data, qsizetype size) const override
    {
        QString text(size, Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(text.data());
        // The cast to unsigned char keeps bytes from 0x80 up from turning into negative indexes.
        for (qsizetype i = 0; i < size; ++i)
            out[i] = FDecode[static_cast<unsigned char>(data[i])];
        return text;
    }
    // FEncode has an entry for each 16-bit unit, so the index needs no range check. On failure
    // bytes is left partly filled and must be discarded.
    bool Encode(const QString &text, QByteArray &bytes) const override
    {
        bytes.resize(text.size());
        char *out = bytes.data();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const short code = FEncode[text.at(i).unicode()];
            if (code < 0)
                return false;
            out[i] = char(code);
        }
        return true;
    }

private:
    std::array<char16_t, 256> FDecode{};
    std::vector<short> FEncode;
};

} // namespace

const FbCodec *FbCodec::Find(const QString &name)
{
    static const Utf8Codec utf8;
    static const Win1251Codec win1251;
    const QString key = name.trimmed().toUpper();
    if (key == QLatin1String("UTF8"))
        return &utf8;
    if (key == QLatin1String("WIN1251"))
        return &win1251;
    return nullptr;
}
