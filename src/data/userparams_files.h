#pragma once

#include <QList>
#include <QString>

// The rows of the personal table userparams that hold packed templates,
// scripts and the second dictionary, with the file each is packed from and
// looked up as. Templates are stored deflated, scripts and the dictionary as
// their bytes.
enum class UserParamsKind { Script, Template, Dictionary };

struct UserParamsFile {
    int ID = 0;
    QString FileName;
    UserParamsKind Kind = UserParamsKind::Script;
};

// IDs 600 … 641 (scripts), 650 … 668 and the variants 672 … 689, 801 … 819
// and 851 … 869 (templates) and 669 (dictionary), in ID order. Templates of
// the report list (ID 10000 + report) are named by the list, not here.
const QList<UserParamsFile> &UserParamsFiles();
// The file name of an ID of that table; empty for others.
QString UserParamsFileName(int ID);

// The ID of the first built-in script.
constexpr int FirstScriptID = 600;
