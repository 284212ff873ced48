/*
 * Lets scripts work on bitmaps, draw on canvases and write binary numbers to streams. Three
 * helpers register the members of TBitMap, TCanvas and TStream through ClassBuilder; at a call, a
 * member's lambda casts the untyped self pointer to its host type, converts the arguments and
 * passes the work on. A bitmap's picture is swapped whole through ReplaceImage, both on resizing
 * and on loading, and both paths hand it over as 32-bit RGB. The casts rest on a member being run
 * only for the class it was registered on.
 */
#include "platform/errors.h"
#include "platform/script/script_engine.h"
#include "reports/script/script_canvas.h"
#include "reports/script/script_functions.h"
#include "reports/script/script_objects.h"
#include "platform/short_picture.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace {

using Args = std::vector<ScriptValue>;

ScriptBitmap &Bitmap(const ScriptCall &call)
{
    return *static_cast<ScriptBitmap *>(call.self);
}

ScriptCanvas &Canvas(const ScriptCall &call)
{
    return *static_cast<ScriptCanvas *>(call.self);
}

QIODevice &Stream(const ScriptCall &call)
{
    // A cast from void * does no base-class adjustment, so the pointer must have been stored as a
    // QIODevice *, not as a pointer to some derived type.
    return *static_cast<QIODevice *>(call.self);
}

int Int(const Args &args, size_t i)
{
    // A missing argument makes at() throw; a value outside 32 bits is narrowed to int.
    return int(args.at(i).ToInteger());
}

// Little-endian bytes of the value; the count written.
template <typename T>
ScriptValue WriteLE(const ScriptCall &call, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    // The result is what the device reports, so a failed write gives -1 instead of sizeof(T).
    return ScriptValue(Stream(call).write(bytes, sizeof(T)));
}

void Resize(ScriptBitmap &bitmap, int width, int height)
{
    // The old picture is not carried over: setting Width to 200 on a 100x50 bitmap leaves a blank
    // white 200x50 one. A negative side counts as 0.
    QImage image(qMax(width, 0), qMax(height, 0), QImage::Format_RGB32);
    image.fill(Qt::white);
    bitmap.ReplaceImage(image);
}

void AddBitmapMembers(TFunctions &functions, ScriptEngine &engine)
{
    TFunctions::ClassBuilder c(functions, engine, QStringLiteral("TBitMap"), QStringLiteral("TPersistent"));
    c.Class().SetConstructor(
        [](const ScriptClass &, Args &) -> void * {
            auto *bitmap = new ScriptBitmap;
            // Constructor arguments are ignored. The picture starts white, as it does after
            // Resize.
            bitmap->Image.fill(Qt::white);
            return bitmap;
        },
        [](void *instance) { delete static_cast<ScriptBitmap *>(instance); });
    c.Property(
        QStringLiteral("Width"), QStringLiteral("Integer"),
        [](const ScriptCall &call, const Args &) { return ScriptValue(Bitmap(call).Image.width()); },
        [](const ScriptCall &call, const Args &, const ScriptValue &v) {
            Resize(Bitmap(call), int(v.ToInteger()), Bitmap(call).Image.height());
        });
    c.Property(
        QStringLiteral("Height"), QStringLiteral("Integer"),
        [](const ScriptCall &call, const Args &) { return ScriptValue(Bitmap(call).Image.height()); },
        [](const ScriptCall &call, const Args &, const ScriptValue &v) {
            Resize(Bitmap(call), Bitmap(call).Image.width(), int(v.ToInteger()));
        });
    c.Property(QStringLiteral("Canvas"), QStringLiteral("TCanvas"), [](const ScriptCall &call, const Args &) {
        // The script gets the address of the bitmap's own canvas, not a copy, so the bitmap must
        // outlive the script's use of it.
        return call.Object(&Bitmap(call).Canvas(), QStringLiteral("TCanvas"));
    });
    c.Method(QStringLiteral("procedure LoadFromStream(Stream: TStream)"), [](const ScriptCall &call, Args &a) {
        // Decoding goes into a local image first, so a stream that holds no picture raises the
        // error while the bitmap keeps its old one. Reading starts at the stream's current
        // position and runs to its end.
        QImage image;
        if (!LoadWholePicture(image, ScriptStreamOf(a.at(0)).readAll(), "BMP"))
            throw EConvertError(QStringLiteral("{Неверный формат изображения}"));
        Bitmap(call).ReplaceImage(image.convertToFormat(QImage::Format_RGB32));
        return ScriptValue();
    });
    c.Method(QStringLiteral("procedure SaveToStream(Stream: TStream)"), [](const ScriptCall &call, Args &a) {
        const ScriptBitmap &bitmap = Bitmap(call);
        // The BMP is built in memory and then written in one piece at the stream's current
        // position; the stream is not emptied first.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        bitmap.Image.save(&buffer, "BMP");
        ScriptStreamOf(a.at(0)).write(bytes);
        return ScriptValue();
    });
}

void AddCanvasMembers(TFunctions &functions, ScriptEngine &engine)
{
    TFunctions::ClassBuilder c(functions, engine, QStringLiteral("TCanvas"), QStringLiteral("TPersistent"));
    c.Method(QStringLiteral("procedure Arc(X1, Y1, X2, Y2, X3, Y3, X4, Y4: Integer); "),
             [](const ScriptCall &call, Args &a) {
                 Canvas(call).Arc(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3), Int(a, 4), Int(a, 5), Int(a, 6), Int(a, 7));
                 return ScriptValue();
             });
    c.Method(QStringLiteral("procedure TextOut(X, Y: Integer; const Text: string)"), [](const ScriptCall &call, Args &a) {
        Canvas(call).TextOut(Int(a, 0), Int(a, 1), a.at(2).ToString());
        return ScriptValue();
    });
}

void AddStreamMembers(TFunctions &functions, ScriptEngine &engine)
{
    TFunctions::ClassBuilder c(functions, engine, QStringLiteral("TStream"), QStringLiteral("TObject"));
    // The casts keep only the low bits: WriteByte(300) writes 44, and WriteWord(70000) writes
    // 4464.
    c.Method(QStringLiteral("procedure WriteByte(B:Byte):integer"),
             [](const ScriptCall &call, Args &a) { return WriteLE(call, quint8(a.at(0).ToInteger())); });
    c.Method(QStringLiteral("procedure WriteWord(B:word):integer"),
             [](const ScriptCall &call, Args &a) { return WriteLE(call, quint16(a.at(0).ToInteger())); });
    c.Method(QStringLiteral("procedure WriteInteger(B:integer):integer"),
             [](const ScriptCall &call, Args &a) { return WriteLE(call, qint32(a.at(0).ToInteger())); });
    c.Method(QStringLiteral("procedure WriteDouble(B:double):integer"), [](const ScriptCall &call, Args &a) {
        const double value = a.at(0).ToDouble();
        // The bit pattern is copied into an integer of the same size so that WriteLE can order its
        // bytes: 1.0 goes out as 00 00 00 00 00 00 F0 3F.
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return WriteLE(call, bits);
    });
}

} // namespace

void AddGraphicMembers(TFunctions &functions, ScriptEngine &engine)
{
    AddBitmapMembers(functions, engine);
    AddCanvasMembers(functions, engine);
    AddStreamMembers(functions, engine);
}
