/*
 * Builds the fixed table that ties userparams IDs to file names and kinds, once on first use, and
 * looks names up in it. IDs come from positions in the name arrays or from a base plus a variant
 * number, so the order of the entries is part of the stored data's meaning.
 */
#include "data/userparams_files.h"

namespace {

QList<UserParamsFile> BuildTable()
{
    QList<UserParamsFile> table;
    const auto script = [&](int id, const char *name) {
        table.append({id, QString::fromLatin1(name), UserParamsKind::Script});
    };
    const auto report = [&](int id, const QString &name) { table.append({id, name, UserParamsKind::Template}); };

    const char *const scripts[] = {
        "PanesToExcel.txt",   "FurnToExcel.txt",    "SToExcel.txt",        "ProfilesToExcel.pas",
        "MakeBeforeOptim.pas", "MakeAfterOptim.pas", "calculation.txt",     "report1.txt",
        "report2.txt",        "report3.txt",        "req1.txt",            "req2.txt",
        "req3.txt",           "oftoexcel.txt",      "checkpno.pas",        "getfnono.txt",
        "SPanelsToExcel.txt", "getlabelsfn.pas",    "NPanelsToExcel.txt",  "comparestore.pas",
        "comparepays.txt",    "offromexcel.txt",    "specification.txt",   "specification1.txt",
        "makepmatr.pas",      "report4.txt",        "report5.txt",         "report6.txt",
        "custscript1.txt",    "custscript2.pas",    "custscript3.pas",     "storeready.txt",
        "getConstrLabelsOPTfn.txt",
    };
    // Position decides the ID: PanesToExcel.txt gets 600 and the 33rd name 632. Inserting or
    // removing a name shifts the ones after it, including the export scripts below, away from
    // their stored rows.
    int id = FirstScriptID;
    for (const char *name : scripts)
        script(id++, name);
    // Continues the same count, so MakeAutoExport1.txt is 633 and MakeAutoExport9.txt is 641.
    for (int n = 1; n <= 9; ++n)
        table.append({id++, QStringLiteral("MakeAutoExport%1.txt").arg(n), UserParamsKind::Script});

    const char *const legacy[] = {
        "offer.fr3",         "drawing.fr3",      "offer_g.fr3",          "totnakl.fr3",     "panes.fr3",
        "profreq.fr3",       "imagegroup.fr3",   "constrlist.fr3",       "specification.fr3",
        "calculation.fr3",   "custdocuments.fr3", "labels.fr3",          "constrlabels.fr3",
        "custdocuments1.fr3", "offer_g1.fr3",    "constrlist1.fr3",      "leftoffers.fr3",
        "constrlabelsOPT.fr3", "constrlabels1.fr3",
    };
    // Counted by position too, from offer.fr3 at 650 to constrlabels1.fr3 at 668, just below the
    // dictionary's fixed 669.
    id = 650;
    for (const char *name : legacy)
        report(id++, QString::fromLatin1(name));
    table.append({669, QStringLiteral("lang.xml"), UserParamsKind::Dictionary});
    // Starts at 2, giving 672, because custdocuments1.fr3 already has 663 in the array above; 670
    // and 671 stay unassigned.
    for (int n = 2; n <= 19; ++n)
        report(670 + n, QStringLiteral("custdocuments%1.fr3").arg(n));
    for (int n = 1; n <= 19; ++n)
        report(800 + n, QStringLiteral("drawing%1.fr3").arg(n));
    for (int n = 1; n <= 19; ++n)
        report(850 + n, QStringLiteral("labels%1.fr3").arg(n));
    return table;
}

} // namespace

const QList<UserParamsFile> &UserParamsFiles()
{
    static const QList<UserParamsFile> table = BuildTable();
    return table;
}

QString UserParamsFileName(int ID)
{
    // A linear search, as the IDs have gaps and cannot serve as indexes.
    for (const UserParamsFile &file : UserParamsFiles())
        if (file.ID == ID)
            return file.FileName;
    return QString();
}
