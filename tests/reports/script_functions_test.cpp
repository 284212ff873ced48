/*
 * Checks what report scripts can reach: text and number helpers, shared XML documents, streams,
 * bitmaps, file dialogs and data sets. Most tests build a small script program, run it in a fresh
 * engine and read the script's variables back as C++ values; some call the function table
 * directly. The fixture registers that table, one object for the whole process, and swaps the user
 * dialogs for a recorder that answers with prepared files. The shared documents, the dialogs in
 * use and the hiding of money outlive a test, so they have to be cleared or put back.
 */
#include "foundation/dataset/xml_blob.h"
#include "foundation/money_right.h"
#include "foundation/utils/registry.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/report/report_data_source.h"
#include "platform/report/report_script.h"
#include "platform/script/script_engine.h"
#include "reports/script/script_canvas.h"
#include "reports/script/script_functions.h"
#include "reports/script/scripts_cu.h"
#include "reports/script/scripts_prompt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Chooses what the test set and records what the dialogs were asked.
struct DialogAnswer : ScriptsPrompt {
    bool ShowPaneCutOptions(const QStringList &, bool, bool, bool, PaneCutChoice &) override { return false; }
    // Hands back the whole prepared list, whatever Many says; the flag is only recorded, so that a
    // test can tell a request for one file from a request for several.
    QStringList OpenFileNames(const ScriptFileDialog &Dialog, bool Many) override
    {
        asked = Dialog;
        many = Many;
        return files;
    }
    QString SaveFileName(const ScriptFileDialog &Dialog) override
    {
        asked = Dialog;
        // value(0) on an empty list gives an empty string, so an empty files list plays the part
        // of a cancelled dialog here as well.
        return files.value(0);
    }
    QString Directory(const QString &Start) override { return Start; }
    void CopyToClipboard(const QString &Text) override { clipboard = Text; }
    void PlaySound(const QString &Alias) override { sound = Alias; }
    void ShowDataSet(DataSet &) override {}

    // Set by a test before it runs a script. Empty means the user cancelled.
    QStringList files;
    // The last request only: a later open or save dialog overwrites it, so check it before the
    // next call.
    ScriptFileDialog asked;
    bool many = false;
    QString clipboard;
    QString sound;
};

class ScriptViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // setPath affects only QSettings objects created afterwards, so both scopes are redirected
        // to the temporary folder before anything is registered or run.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder.filePath(QStringLiteral("machine")));
        TFunctions::Instance().Register(engine);
        // The earlier prompt is kept for TearDown, because the one installed here is a member of
        // the fixture.
        previous = SetScriptsPrompt(&answer);
        // The documents belong to the process-wide instance and would still hold what an earlier
        // test left in them. Their numbers start at 1, not 0.
        for (int i = 1; i <= TFunctions::DocumentCount; ++i)
            TFunctions::Instance().VX(i).Root()->Clear();
    }
    // Must run before the fixture is destroyed, otherwise the global prompt would point at a dead
    // member.
    void TearDown() override { SetScriptsPrompt(previous); }

    // The error text with its place, "" when the script ran.
    std::string Run(const QString &body, const QString &vars = QStringLiteral("R: Variant;"))
    {
        const QString text = QStringLiteral("var ") + vars + QStringLiteral("\nbegin\n") + body + QStringLiteral("\nend.");
        engine.SetLines(text.split(QLatin1Char('\n')));
        if (engine.Execute())
            return {};
        // Braces are removed from the message, so the expected texts are written without them.
        const QString message = engine.ErrorMessage().remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        return QStringLiteral("%1 at %2:%3").arg(message).arg(engine.ErrorLine()).arg(engine.ErrorColumn()).toStdString();
    }
    ScriptValue Var(const char *name) { return engine.Variable(QString::fromLatin1(name)); }
    // Reads a remembered dialog folder. The value name is a letter and the dialog's name: L for
    // opening, as in LPrices, and S for saving, as in SReport.
    QString DialogFolder(const QString &value)
    {
        return LoadStringFromRegistry(RegistryCurrentUser, TFunctions::DialogsKey, value);
    }

    QTemporaryDir folder;
    ScriptEngine engine;
    DialogAnswer answer;
    ScriptsPrompt *previous = nullptr;
};

// STRFormA fills on the right and STRFormB on the left. A longer text is cut to the width, and a
// width of 0 gives an empty text. The filler is added whole once per missing position: "a" at
// width 3 lacks two, so "xy" goes in twice and the result has five characters. An extension starts
// at the last dot of the file name, so a dot in a folder name such as dir.d does not count.
TEST(ScriptTextHelpers, PaddingAndFileNameParts)
{
    const struct {
        QString result, expected;
    } cases[] = {
        {STRFormA(QStringLiteral("abc"), 5, QStringLiteral(".")), QStringLiteral("abc..")},
        {STRFormB(QStringLiteral("abc"), 5, QStringLiteral(".")), QStringLiteral("..abc")},
        {STRFormA(QStringLiteral("abcdef"), 3, QStringLiteral(".")), QStringLiteral("abc")},
        {STRFormA(QStringLiteral("a"), 3, QStringLiteral("xy")), QStringLiteral("axyxy")},
        {STRFormB(QStringLiteral("a"), 0, QStringLiteral(".")), QString()},
        {ScriptExtractFileName(QStringLiteral("C:\\dir\\a.b.txt")), QStringLiteral("a.b.txt")},
        {ScriptExtractFilePath(QStringLiteral("/tmp/dir/a.txt")), QStringLiteral("/tmp/dir/")},
        {ScriptExtractFileExt(QStringLiteral("/tmp/dir.d/a")), QString()},
        {ScriptExtractFileExt(QStringLiteral("a.b.txt")), QStringLiteral(".txt")},
        {ScriptChangeFileExt(QStringLiteral("/x.d/a"), QStringLiteral(".pdf")), QStringLiteral("/x.d/a.pdf")},
        {ScriptChangeFileExt(QStringLiteral("a.fr3"), QStringLiteral(".pdf")), QStringLiteral("a.pdf")},
    };
    // The results were computed while the table was built. EXPECT keeps the loop going, so one
    // wrong entry does not hide the others.
    for (const auto &c : cases)
        EXPECT_EQ(c.result, c.expected);
}

TEST_F(ScriptViewTest, RegistersItsFunctionsDocumentsAndClasses)
{
    // Adds up the functions of all categories, since the engine lists them only by category here.
    const auto count = [](const ScriptEngine &e) {
        int n = 0;
        for (const ScriptFunctionCategory &category : e.FunctionCategories())
            n += int(category.functions.size());
        return n;
    };
    // An engine nobody registered anything with gives the starting count, so the difference is
    // what SetUp added. Adding or removing a registered function means changing the 27.
    const ScriptEngine bare;
    EXPECT_EQ(count(engine) - count(bare), 27);
    for (const char *name : {"TXMLItem", "TECXMLParser", "TDataSet", "TField", "TParam", "TParams", "TfrxDBDataset",
                             "TBitMap", "TCanvas"})
        EXPECT_TRUE(engine.KnowsClass(QString::fromLatin1(name))) << name;
    // Comparing addresses shows that the script variable is the shared document itself and not a
    // copy. The kind is asserted first because Object() is read on the next line.
    for (int i = 1; i <= TFunctions::DocumentCount; ++i) {
        const ScriptValue document = engine.Variable(QStringLiteral("VX%1").arg(i));
        ASSERT_EQ(document.Kind(), ScriptKind::Object) << i;
        EXPECT_EQ(document.Object().instance, &TFunctions::Instance().VX(i));
    }
    // Clearing in SetUp empties the root but leaves its name in place.
    EXPECT_EQ(TFunctions::Instance().VX(1).Root()->Name(), QStringLiteral("Root"));
}

TEST_F(ScriptViewTest, PlainFunctionsFromAScript)
{
    // Ceil(1.2) is 2, Floor(-1.2) is -2 and SQR(3) is 9, which makes 9 in D. ArcCos(2) lies
    // outside the domain and has to yield NaN instead of stopping the script.
    ASSERT_EQ(Run(QStringLiteral("A := STRFormA('abc', 5, '.'); B := STRFormB('abc', 5, '.');\n"
                                 "C := AddStrValue('', 'x', ';') + '|' + AddStrValue('a', '', ';') + '|' + AddStrValue('a', 'x', ';');\n"
                                 "D := Ceil(1.2) + Floor(-1.2) + SQR(3); E := IsNAN(ArcCos(2));\n"
                                 "CopyToClipboard('text'); PlaySound('SystemAsterisk');"),
                  QStringLiteral("A, B, C: string; D: Double; E: Boolean;")),
              "");
    EXPECT_EQ(Var("A").ToString(), QStringLiteral("abc.."));
    EXPECT_EQ(Var("B").ToString(), QStringLiteral("..abc"));
    // The separator is put in only between two non-empty parts, so the first two calls return the
    // lone part without a semicolon.
    EXPECT_EQ(Var("C").ToString(), QStringLiteral("x|a|a;x"));
    EXPECT_EQ(Var("D").ToDouble(), 2 - 2 + 9);
    EXPECT_TRUE(Var("E").ToBoolean());
    // The recorder received both calls, so the script functions go through the installed prompt
    // and touch neither the real clipboard nor the speakers.
    EXPECT_EQ(answer.clipboard, QStringLiteral("text"));
    EXPECT_EQ(answer.sound, QStringLiteral("SystemAsterisk"));
}

// Two separate script runs use the same document: the second one finds the element the first one
// made.
TEST_F(ScriptViewTest, TheSharedDocumentsKeepWhatAScriptLeft)
{
    // NamedItem creates the missing element A, while IndexOfName only searches: it returns -1 for
    // B and adds nothing, so the count stays 1. Assigning 9 to Count is accepted without an error
    // and has no effect, as the second run still counts 1.
    ASSERT_EQ(Run(QStringLiteral("VX15.Root.NamedItem['A'].AsInteger := 5;\n"
                                 "I := VX15.Root.IndexOfName('B'); N := VX15.Root.Count; VX15.Root.Count := 9;"),
                  QStringLiteral("I, N: Integer;")),
              "");
    EXPECT_EQ(Var("I").ToInteger(), -1);
    EXPECT_EQ(Var("N").ToInteger(), 1);
    // The text index '0' is taken as a position and finds A, with its value 5, instead of creating
    // an element called 0. N is read after that access and before New, so it would show an element
    // added by mistake.
    ASSERT_EQ(Run(QStringLiteral("S := VX15.Root.Name + ':' + VX15.Root['0'].AsString; N := VX15.Root.Count;\n"
                                 "X := VX15.Root.New; X.AsFloat := 2.5; F := X.AsFloat; T := X.Name;"),
                  QStringLiteral("S, T: string; N: Integer; X: TXMLItem; F: Double;")),
              "");
    EXPECT_EQ(Var("S").ToString(), QStringLiteral("Root:5"));
    EXPECT_EQ(Var("N").ToInteger(), 1);
    EXPECT_EQ(Var("F").ToDouble(), 2.5);
    EXPECT_EQ(Var("T").ToString(), QStringLiteral("Node1"));
    // A from the first run and Node1 from the second.
    EXPECT_EQ(TFunctions::Instance().VX(15).Root()->Count(), 2);
}

TEST_F(ScriptViewTest, StreamsTakeLittleEndianNumbers)
{
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // The script writes straight into this buffer under the name M, so the bytes can be inspected
    // from C++ afterwards.
    engine.AddObject(QStringLiteral("M"), &stream, QStringLiteral("TMemoryStream"));
    // Each write returns the number of bytes it wrote. The first gives 4, which becomes 400, and
    // the others add 2, 1 and 8, for 411 in total.
    ASSERT_EQ(Run(QStringLiteral("N := M.WriteInteger(258);\nN := N * 100 + M.WriteWord(513) + M.WriteByte(255) + M.WriteDouble(1);"),
                  QStringLiteral("N: Integer;")),
              "");
    EXPECT_EQ(Var("N").ToInteger(), 400 + 2 + 1 + 8);
    // 258 is 0x0102 and is stored as 02 01 00 00, 513 is 0x0201 and is stored as 01 02, then come
    // FF and the eight bytes of 1.0 with 3F last. The length 15 is given explicitly because the
    // zero bytes would otherwise end the literal early.
    EXPECT_EQ(stream.data(), QByteArray("\x02\x01\x00\x00\x01\x02\xFF\x00\x00\x00\x00\x00\x00\xF0\x3F", 15));
}

TEST_F(ScriptViewTest, InvertImageStreamLeavesAMirroredPng)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    // One black pixel in the left corner of a white picture four pixels wide. Mirrored left to
    // right it has to appear at x = 3.
    image.setPixel(0, 0, qRgb(0, 0, 0));
    QBuffer jpeg;
    jpeg.open(QIODevice::ReadWrite);
    ASSERT_TRUE(image.save(&jpeg, "JPG", 100));
    // Saving left the position at the end; the picture has to be read from the start.
    jpeg.seek(0);
    // A direct call must supply the class along with the pointer, as the engine does for a
    // script's own objects.
    ScriptValue object = ScriptObject{&jpeg, engine.FindClass(QStringLiteral("TMemoryStream"))};
    std::vector<ScriptValue> args{object};
    TFunctions::Instance().UserFunc(QStringLiteral("INVERTIMAGESTREAM"), args);
    // The result replaces the JPEG in the same stream, so the data now begins with the PNG
    // signature.
    EXPECT_TRUE(jpeg.data().startsWith("\x89PNG"));
    const QImage mirrored = QImage::fromData(jpeg.data(), "PNG");
    // JPEG is lossy, so the pixels are compared with wide limits instead of exact black and white.
    EXPECT_LT(qGray(mirrored.pixel(3, 0)), 64);
    EXPECT_GT(qGray(mirrored.pixel(0, 0)), 192);
    // A stream without a picture is an error of the script.
    EXPECT_EQ(Run(QStringLiteral("M := TMemoryStream.Create;\nInvertImageStream(M);"), QStringLiteral("M: TMemoryStream;")),
              "Неверный формат изображения at 4:1");
}

TEST_F(ScriptViewTest, FileDialogsRememberTheirFoldersOnlyWhenConfirmed)
{
    // Three names, so that the separator and the choice of the first name both show in the
    // results.
    answer.files = {QStringLiteral("/data/in/a.xls"), QStringLiteral("/data/in/b.xls"), QStringLiteral("/data/in/c.xls")};
    ASSERT_EQ(Run(QStringLiteral("S := GetFileNamesForOpen('*.xls', 'Prices');"), QStringLiteral("S: string;")), "");
    // Several names come back as one string joined with an asterisk, which a script has to split
    // again.
    EXPECT_EQ(Var("S").ToString(), answer.files.join(QLatin1Char('*')));
    EXPECT_TRUE(answer.many);
    EXPECT_EQ(answer.asked.Name, QStringLiteral("Prices"));
    EXPECT_EQ(answer.asked.Ext, QStringLiteral("*.xls"));
    // Confirming stores the folder of the chosen files under the dialog's own name, and the first
    // of the files becomes the last opened name.
    EXPECT_EQ(DialogFolder(QStringLiteral("LPrices")), QStringLiteral("/data/in"));
    EXPECT_EQ(TFunctions::Instance().LastOpenName(), QStringLiteral("/data/in/a.xls"));

    // The next dialog starts there and proposes the remembered name.
    answer.files.clear();
    ASSERT_EQ(Run(QStringLiteral("S := GetFileNameForOpen('*.xls', 'Prices');"), QStringLiteral("S: string;")), "");
    EXPECT_EQ(Var("S").ToString(), "");
    EXPECT_FALSE(answer.many);
    EXPECT_EQ(answer.asked.Folder, QStringLiteral("/data/in"));
    EXPECT_EQ(answer.asked.FileName, QStringLiteral("/data/in/a.xls"));
    // The empty answer was a cancel, so the folder from the confirmed dialog is still there.
    EXPECT_EQ(DialogFolder(QStringLiteral("LPrices")), QStringLiteral("/data/in"));

    // Other windows ask through UserFunc directly; a cancel changes nothing.
    std::vector<ScriptValue> args{QStringLiteral("*.pdf"), QStringLiteral("Report"), QStringLiteral("/out/r.pdf")};
    // For saving, the third argument is the proposed file name and reaches the dialog unchanged.
    // The cancel returns an empty string.
    EXPECT_EQ(TFunctions::Instance().UserFunc(QStringLiteral("GETFILENAMEFORSAVE"), args).ToString(), "");
    EXPECT_EQ(answer.asked.FileName, QStringLiteral("/out/r.pdf"));
    // Both parts must be false: no key for this dialog exists and no folder can be read for it.
    EXPECT_FALSE(RegistryKeyExists(RegistryCurrentUser, TFunctions::DialogsKey + QStringLiteral("SReport"))
                 || !DialogFolder(QStringLiteral("SReport")).isEmpty());
    // The same arguments, now confirmed: only this time is the folder /out remembered.
    answer.files = {QStringLiteral("/out/r.pdf")};
    EXPECT_EQ(TFunctions::Instance().UserFunc(QStringLiteral("GETFILENAMEFORSAVE"), args).ToString(),
              QStringLiteral("/out/r.pdf"));
    EXPECT_EQ(DialogFolder(QStringLiteral("SReport")), QStringLiteral("/out"));
}

TEST_F(ScriptViewTest, DataSetsAsRecordListsAndBack)
{
    // The fields are defined before CreateDataSet, which makes the data set ready for Append.
    // Later tests build theirs in the same order.
    DataSet source;
    source.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    source.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 40);
    source.CreateDataSet();
    for (const auto &[id, name] : {std::pair{1, "один"}, std::pair{2, "два"}}) {
        source.Append();
        source.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        source.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8(name));
        source.Post();
    }
    // Left without fields on purpose: StoreToDataSet has to create the columns from the records in
    // the document.
    DataSet target;
    engine.AddObject(QStringLiteral("Source"), &source, QStringLiteral("TDataSet"));
    engine.AddObject(QStringLiteral("Target"), &target, QStringLiteral("TDataSet"));
    // The rows travel from Source into the document and on into Target. First is called before
    // reading, so S and F come from the first record. Root[1] counts from 0 and is therefore the
    // second record.
    ASSERT_EQ(Run(QStringLiteral("VX2.Root.LoadFromDataSet(Source);\nVX2.Root.StoreToDataSet(Target, 'ID');\n"
                                 "N := Target.RecordCount; Target.First; S := Target['NAME'].AsString;\n"
                                 "F := Target.FieldByName['ID'].AsFloat; P := VX2.Root[1].NamedItem['NAME'].AsString;"),
                  QStringLiteral("N: Integer; S, P: string; F: Double;")),
              "");
    EXPECT_EQ(Var("N").ToInteger(), 2);
    EXPECT_EQ(Var("S").ToString(), QStringLiteral("один"));
    EXPECT_EQ(Var("P").ToString(), QStringLiteral("два"));
    EXPECT_EQ(Var("F").ToDouble(), 1); // the ID came back as a string column and still reads as a number
    // The integer type of the source column does not survive the trip through the document.
    EXPECT_EQ(target.FieldByName(QStringLiteral("ID"))->DataType(), FieldType::WideString);
}

TEST_F(ScriptViewTest, BadValuesAndMissingFieldsFailAtTheStatement)
{
    DataSet data;
    data.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    data.CreateDataSet();
    engine.AddObject(QStringLiteral("Data"), &data, QStringLiteral("TDataSet"));
    const struct {
        const char *body;
        const char *message;
    } cases[] = {
        {"VX3.Root.AsString := 'abc';\nF := VX3.Root.AsFloat;", "at 4:"},
        {"F := 1;\nF := Data['NOPE'].AsFloat;", "NOPE"},
        {"VX3.Root.StoreToDataSet(VX4);", "StoreToDataSet: Для переноса данных необходим TClientDataSet!"},
    };
    for (const auto &c : cases) {
        const std::string error = Run(QString::fromUtf8(c.body), QStringLiteral("F: Double;"));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// A user barred from prices reads no money through a script: a money field
// reads as nothing, a document read from a blob (a change record) comes
// without its sums and prices, and that document is never written back over
// the stored one. Another user reads them all.
TEST_F(ScriptViewTest, AUserBarredFromPricesReadsNoMoneyAndWritesNoDocumentBack)
{
    DataSet data;
    data.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 40);
    data.FieldDefs().Add(QStringLiteral("ZSUM"), FieldType::Float);
    data.FieldDefs().Add(QStringLiteral("DATA"), FieldType::Blob);
    data.CreateDataSet();
    // Stands for a change record with one sum at the root and two parameters below it.
    TECXMLParser change;
    change.Root()->NamedItem(QStringLiteral("OSUM"))->SetText(QStringLiteral("5264.86"));
    TXMLItem *params = change.Root()->NamedItem(QStringLiteral("ConstrParams"));
    // The price and the colour both keep their value in an element called V2, so the sums can be
    // told apart only by the name of the parent. The colour must survive when the price is
    // removed.
    params->NamedItem(QStringLiteral("Цена"))->NamedItem(QStringLiteral("V2"))->SetText(QStringLiteral("5264.86"));
    params->NamedItem(QStringLiteral("Цвет"))->NamedItem(QStringLiteral("V2"))->SetText(QStringLiteral("Белый"));
    data.Append();
    data.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Окно"));
    data.FieldByName(QStringLiteral("ZSUM"))->SetAsFloat(5264.86);
    // Saved while money is still visible, so the blob holds the full document.
    SaveToBlob(change, *data.FieldByName(QStringLiteral("DATA")), 0, 0, 0);
    data.Post();
    // A copy of the stored bytes, to prove at the end that the refused save changed nothing.
    const QByteArray stored = data.FieldByName(QStringLiteral("DATA"))->AsBytes();
    engine.AddObject(QStringLiteral("Data"), &data, QStringLiteral("TDataSet"));
    // The flag is global. The guard resets it even when a failed ASSERT leaves the test early,
    // otherwise later tests would read no money.
    const auto restore = qScopeGuard([] { SetMoneyHidden(false); });

    const QString read = QStringLiteral("N := Data['NAME'].AsString; S := Data['ZSUM'].AsString; "
                                        "F := Data['ZSUM'].AsFloat;\nVX2.LoadFromBlob(Data.FieldByName['DATA']); "
                                        "X := VX2.Root.GetAsString;");
    const QString vars = QStringLiteral("N, S, X: string; F: Double;");
    // The visible pass comes first and proves that the script can read the amounts at all. The
    // hidden pass comes last, so the flag is still set and the shared document is without its sums
    // when the save is tried below.
    for (const bool hidden : {false, true}) {
        SetMoneyHidden(hidden);
        ASSERT_EQ(Run(read, vars), "") << hidden;
        EXPECT_EQ(Var("N").ToString(), QStringLiteral("Окно"));
        EXPECT_EQ(Var("S").ToString().isEmpty(), hidden);
        // A hidden amount reads as 0 when taken as a number and as an empty text when taken as a
        // string, without an error in either case.
        EXPECT_EQ(Var("F").ToDouble(), hidden ? 0 : 5264.86);
        EXPECT_TRUE(Var("X").ToString().contains(QStringLiteral("Белый")));
        EXPECT_EQ(Var("X").ToString().contains(QStringLiteral("5264.86")), !hidden) << Var("X").ToString().toStdString();
    }
    // The record is put into edit mode first, so that a refusal cannot come from a data set that
    // is merely being browsed.
    data.Edit();
    EXPECT_NE(Run(QStringLiteral("VX2.SaveToBlob(Data.FieldByName['DATA']);")).find("без цен"), std::string::npos);
    EXPECT_EQ(data.FieldByName(QStringLiteral("DATA"))->AsBytes(), stored);
}

// A member name that another class also has acts only on its own class.
TEST_F(ScriptViewTest, AMemberCalledUnderAnotherClassDoesNothing)
{
    TECXMLParser &document = TFunctions::Instance().VX(5);
    // The calls below pair an XML element with the stream class. Going by the member name alone
    // would run the element's New, Count and Name on it.
    const ScriptClass &stream = *engine.FindClass(QStringLiteral("TStream"));
    std::vector<ScriptValue> none;
    EXPECT_TRUE(TFunctions::Instance().CallMethod({document.Root(), stream, engine}, QStringLiteral("NEW"), none).IsUnassigned());
    EXPECT_TRUE(TFunctions::Instance().GetProp({document.Root(), stream, engine}, QStringLiteral("COUNT"), none).IsUnassigned());
    TFunctions::Instance().SetProp({document.Root(), stream, engine}, QStringLiteral("NAME"), none, QStringLiteral("X"));
    // The root gained no child and kept its name, so neither the call nor the assignment had an
    // effect.
    EXPECT_EQ(document.Root()->Count(), 0);
    EXPECT_EQ(document.Root()->Name(), QStringLiteral("Root"));
    // The same element under its own class now gets its child, which shows that the class was what
    // stopped the earlier calls.
    const ScriptClass &item = *engine.FindClass(QStringLiteral("TXMLItem"));
    TFunctions::Instance().CallMethod({document.Root(), item, engine}, QStringLiteral("NEW"), none);
    EXPECT_EQ(document.Root()->Count(), 1);
}

TEST_F(ScriptViewTest, ClearDirectoryKeepsFoldersAndRefusesEmptyAndRootNames)
{
    const QString root = folder.filePath(QStringLiteral("clear"));
    QDir().mkpath(root + QStringLiteral("/sub"));
    // One file at the top and one in the subfolder, to show that the clearing goes down into
    // folders. Each file is closed at the end of its turn, before the clearing starts.
    for (const char *name : {"/a.txt", "/sub/b.txt"}) {
        QFile file(root + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ClearDirectory(root);
    EXPECT_TRUE(QDir(root + QStringLiteral("/sub")).exists());
    EXPECT_TRUE(QDir(root).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(root + QStringLiteral("/sub")).entryList(QDir::Files).isEmpty());
    // An empty name, one of blanks only and the root must throw instead of being taken as a place
    // to clear.
    EXPECT_THROW(ClearDirectory(QString()), EFileError);
    EXPECT_THROW(ClearDirectory(QStringLiteral("  ")), EFileError);
    EXPECT_THROW(ClearDirectory(QStringLiteral("/")), EFileError);
}

TEST_F(ScriptViewTest, BitmapsDrawAndTurnTheirText)
{
    AddScriptFunctions(engine);
    // Writing the bitmap moves the stream to its end, so the script sets Position back to 0 before
    // loading the second bitmap from it.
    ASSERT_EQ(Run(QStringLiteral("B := TBitMap.Create; B.Width := 40; B.Height := 40;\n"
                                 "B.Canvas.Arc(0, 0, 40, 40, 40, 20, 40, 20); SetFontDirectionB(900);\n"
                                 "SetFontDirection(B, 450);\n"
                                 "M := TMemoryStream.Create; B.SaveToStream(M); N := M.Size; M.Position := 0;\n"
                                 "C := TBitMap.Create; C.LoadFromStream(M); W := C.Width; B.Free; C.Free; M.Free;"),
                  QStringLiteral("B, C: TBitMap; M: TMemoryStream; N, W: Integer;")),
              "");
    // More than 1600 bytes for 40 by 40 pixels, so the stream holds picture data and not just a
    // header.
    EXPECT_GT(Var("N").ToInteger(), 40 * 40);
    EXPECT_EQ(Var("W").ToInteger(), 40);
    // With no canvas open the direction goes nowhere.
    EXPECT_EQ(ScriptCanvas::Open(), nullptr);
    EXPECT_EQ(Run(QStringLiteral("SetFontDirectionB(900);")), "");
    // The canvas a script has open takes it.
    ScriptBitmap bitmap;
    // Nothing passes this canvas to the script. SetFontDirectionB takes no bitmap argument and has
    // to find the open canvas by itself.
    ScriptCanvas &canvas = bitmap.Canvas();
    EXPECT_EQ(Run(QStringLiteral("SetFontDirectionB(900);")), "");
    EXPECT_EQ(canvas.Escapement(), 900);
}

TEST_F(ScriptViewTest, ReportDataSetsAnswerFromTheirDataSet)
{
    DataSet data;
    data.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 20);
    data.CreateDataSet();
    for (const char *name : {"a", "b"}) {
        data.Append();
        data.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromLatin1(name));
        data.Post();
    }
    // After the last Post the cursor stands on b. Without this step RecNo would not be 1 and BOF
    // would not be true.
    data.First();
    DataSetSource source(data, QStringLiteral("Orders"));
    AddReportClasses(engine);
    engine.AddObject(QStringLiteral("Orders"), &source, QStringLiteral("TfrxDBDataset"));
    // With two records, the second Next moves past b and sets EOF. The document still receives
    // both rows although loading starts from that position, so LoadFromDataSet does not depend on
    // where the cursor stands.
    ASSERT_EQ(Run(QStringLiteral("N := Orders.RecordCount; R := Orders.RecNo; B := Orders.BOF;\n"
                                 "S := Orders.FieldByName['NAME'].AsString; Orders.Next; Orders.Next; E := Orders.EOF;\n"
                                 "VX6.Root.LoadFromDataSet(Orders);"),
                  QStringLiteral("N, R: Integer; B, E: Boolean; S: string;")),
              "");
    EXPECT_EQ(Var("N").ToInteger(), 2);
    EXPECT_EQ(Var("R").ToInteger(), 1);
    EXPECT_TRUE(Var("B").ToBoolean());
    EXPECT_EQ(Var("S").ToString(), QStringLiteral("a"));
    EXPECT_TRUE(Var("E").ToBoolean());
    EXPECT_EQ(TFunctions::Instance().VX(6).Root()->Count(), 2);
    // An object of another class is refused, not taken for an element.
    EXPECT_EQ(Run(QStringLiteral("VX6.Root.CopyFrom(Orders);")), "Неверное преобразование: TXMLItem at 3:1");
}

} // namespace
