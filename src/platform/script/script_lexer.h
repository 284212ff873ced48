#pragma once

#include "platform/script/script_error.h"

#include <QString>

#include <vector>

enum class ScriptToken : quint8 {
    End, Name, Integer, Real, String,
    // keywords
    And, Array, Begin, Break, Case, Const, Continue, Div, Do, Downto, Else, EndKeyword, Except, Exit,
    Finally, For, Function, If, In, Mod, Nil, Not, Of, Or, Procedure, Raise, Repeat, Shl, Shr, Then,
    To, Try, Until, Var, While, With, Xor,
    // symbols
    Plus, Minus, Star, Slash, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, LeftParen,
    RightParen, LeftBracket, RightBracket, Comma, Semicolon, Colon, Assign, Dot, DotDot,
};

struct ScriptLexeme {
    ScriptToken token = ScriptToken::End;
    ScriptPosition position;
    QString text;       // a name upper-case, a string's value
    QString spelling;   // as written, for messages
    qint64 integer = 0;
    double real = 0;
};

// Splits a script into lexemes; raises EScriptError at the first bad one.
std::vector<ScriptLexeme> ScriptLex(const QString &text);

// How a token reads in a message: 'end', ';', or what kind of token it is.
QString ScriptTokenSpelling(ScriptToken token);
