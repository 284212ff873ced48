#pragma once

#include <QString>

class TECXMLParser;

// Mail handed to the user's mail program, which shows its compose window so
// the user can edit, send or drop the message.

// The program that takes the message ("xdg-email" on the PATH); tests put a
// stand-in in its place. Returns the previous one.
QString SetMailCommand(const QString &command);

// Hands over one message described by the document: the root's children
// "to" (the address, may be empty), "subject", "body" and "attachments",
// whose children have "RealFileName" (the file) and "FileName" (the name the
// recipient sees). A file whose shown name differs is first copied under
// that name into a folder of its own. Returns the mail program's result code:
// 0 when the message reached the compose window (also when the program still
// runs after a few seconds, as a mail program started for the message does).
// A mail program that cannot be started is reported in an error box, and its
// code returned. Raises EFileError when an attachment cannot be copied.
int SendMapiMail(TECXMLParser &Mail);

// Fills the document of a letter with one attachment: the file File, which
// the recipient sees named Shown.
void FillLetter(TECXMLParser &Mail, const QString &To, const QString &Subject, const QString &Body, const QString &File,
                const QString &Shown);
