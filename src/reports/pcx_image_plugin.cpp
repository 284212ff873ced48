// QImage, QImageReader and QImageWriter read and write "pcx" through this
// static plugin; programs that use it name it with Q_IMPORT_PLUGIN(PcxImagePlugin).
#include "reports/pcx_image.h"

#include <QImageIOHandler>
#include <QImageIOPlugin>

namespace {

class PcxImageHandler : public QImageIOHandler {
public:
    bool canRead() const override
    {
        // The check runs before setFormat, so the handler takes the name "pcx" only when the
        // device begins like such a file.
        if (!device() || !CanRead(device()))
            return false;
        setFormat("pcx");
        return true;
    }

    bool read(QImage *image) override
    {
        // Exceptions end here, as Qt expects a plain false. The picture is handed over only after
        // the load has succeeded, so a failed read leaves the caller's image untouched.
        try {
            TPCXImage pcx;
            pcx.LoadFromStream(*device());
            pcx.AssignTo(*image);
            return true;
        } catch (const Exception &) {
            return false;
        }
    }

    bool write(const QImage &image) override
    {
        try {
            TPCXImage pcx;
            // SaveToStream may turn its bitmap into 24-bit in place; it does so to this local
            // picture, not to the caller's image.
            pcx.Assign(image);
            pcx.SaveToStream(*device());
            return true;
        } catch (const Exception &) {
            return false;
        }
    }

    // A PCX file starts with its identification byte 10 and version 5.
    static bool CanRead(QIODevice *device)
    {
        // Peeking leaves the device's position alone, so a later read still begins at the header.
        // The size test comes first because an empty or one-byte device has no second byte.
        const QByteArray start = device->peek(2);
        return start.size() == 2 && start[0] == 10 && start[1] == 5;
    }
};

} // namespace

class PcxImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "pcx_image_plugin.json")

public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override
    {
        if (format.compare("pcx", Qt::CaseInsensitive) == 0)
            return CanRead | CanWrite;
        // Without a format name Qt asks by content, which can only show that reading is possible.
        if (!format.isEmpty() || !device || !device->isOpen())
            return {};
        return device->isReadable() && PcxImageHandler::CanRead(device) ? Capabilities(CanRead) : Capabilities();
    }

    QImageIOHandler *create(QIODevice *device, const QByteArray &format) const override
    {
        auto *handler = new PcxImageHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

#include "pcx_image_plugin.moc"
