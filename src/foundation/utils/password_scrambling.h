#pragma once

#include <QByteArray>
#include <QString>

// Stored passwords of users, statuses and servers (tables and settings) are
// scrambled with a running 16-bit key and compared after unscrambling.

// "*" and two upper-case hexadecimal digits per scrambled byte of the
// password's UTF-8 form; an empty password gives an empty text.
QString ScrambleStoredPassword(const QString &password);
// The older stored form: the scrambled bytes of the Windows-1251 form.
QByteArray ScrambleStoredPasswordRaw(const QString &password);
// The password back from either stored form (a text starting with "*" is the
// hexadecimal form, and damaged digits in it raise EConvertError; anything
// else is the older form in Windows-1251).
QString UnscrambleStoredPassword(const QString &stored);

// The older scrambling of database user passwords ("_" followed by it in the
// users table): each byte is mixed with the encoded byte before it.
QByteArray EncodeHostPas(const QByteArray &s);
QByteArray DecodeHostPasOld(const QByteArray &r);
