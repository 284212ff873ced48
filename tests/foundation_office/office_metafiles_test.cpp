// Pictures stored as Windows metafiles, drawn by the office without windows.

#include "office_test_support.h"

#include "common/metafile_samples.h"
#include "common/test_support.h"
#include "foundation/office/office_metafiles.h"
#include "foundation/office/office_suite.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/graphic_support.h"
#include "platform/errors.h"
#include "platform/metafile_picture.h"

#include <QImage>

#include <memory>

namespace {

class OfficeMetafilesTest : public OfficeTest {
protected:
    void SetUp() override
    {
        OfficeTest::SetUp();
        InstallOfficeMetafileRenderer();
    }
    void TearDown() override
    {
        SetMetafileRenderer({});
        OfficeTest::TearDown();
    }
};

// The picture a picture field of a catalogue record shows for the bytes.
QImage FieldPicture(const QByteArray &Bytes)
{
    DataSet table;
    auto *field = static_cast<TEnhBlobField *>(table.AddField(std::make_unique<TEnhBlobField>(QStringLiteral("IMG"))));
    table.CreateDataSet();
    table.Append();
    field->SetAsBytes(Bytes);
    QImage shown(4, 4, QImage::Format_RGB32);
    field->SaveToPicture(shown);
    return shown;
}

} // namespace

// Both kinds are recognised as metafiles and show their square, from bytes
// and from a picture field alike.
TEST_F(OfficeMetafilesTest, AWmfAndAnEmfShowAsPictures)
{
    const struct {
        const char *Kind;
        QByteArray Bytes;
    } samples[] = {{"wmf", RedSquareWmf()}, {"emf", RedSquareEmf()}};
    for (const auto &sample : samples) {
        SCOPED_TRACE(sample.Kind);
        EXPECT_EQ(PictureFormatOf(sample.Bytes), PictureFormat::Metafile);
        const QImage picture = DecodePicture(sample.Bytes);
        ASSERT_FALSE(picture.isNull());
        EXPECT_GT(picture.width(), 1);
        EXPECT_TRUE(ShowsRed(picture));
        EXPECT_EQ(FieldPicture(sample.Bytes).size(), picture.size());
    }
}

// Without the office program a metafile says what it needs; bytes that only
// begin like a metafile are refused by the office's filters.
TEST_F(OfficeMetafilesTest, WithoutTheOfficeAMetafileSaysWhatItNeeds)
{
    QByteArray broken = RedSquareEmf().left(88);
    broken.append(QByteArray(40, '\xff'));
    EXPECT_THROW(DecodePicture(broken), EConvertError);

    OfficeOptions missing;
    missing.Program = QStringLiteral("no-such-office-program");
    SetOfficeOptions(missing);
    try {
        DecodePicture(RedSquareWmf().append(' ')); // not drawn before
        ADD_FAILURE() << "a metafile shown without the office";
    } catch (const EConvertError &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("LibreOffice"))) << error.Message().toStdString();
    }
    EXPECT_TRUE(FieldPicture(RedSquareEmf().append(' ')).isNull());
}

// A metafile the disk cuts short on its way to the office is refused as not
// written, never drawn from what part of it reached the file.
TEST_F(OfficeMetafilesTest, AMetafileTheDiskCutsShortIsNotDrawn)
{
    ASSERT_FALSE(DecodePicture(RedSquareWmf()).isNull()); // the office runs before the disk fills
    const QByteArray emf = RedSquareEmf();
    try {
        FullDiskAt full(emf.size() / 2);
        OfficeMetafilePicture(emf);
        ADD_FAILURE() << "drawn";
    } catch (const EConvertError &error) {
        EXPECT_EQ(error.RawMessage(), QStringLiteral("{Не удалось записать файл %s: %s}"));
    }
    EXPECT_TRUE(ShowsRed(OfficeMetafilePicture(emf)));
}
