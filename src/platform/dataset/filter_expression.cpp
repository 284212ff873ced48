#include "platform/dataset/filter_expression.h"

#include "platform/dataset/field_list.h"
#include "platform/dataset/field_value.h"
#include "platform/dataset/packed_row.h"
#include "platform/errors.h"

#include <QLocale>

#include <algorithm>

namespace {

enum class Op { Or, And, Not, Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, IsNull, IsNotNull, Field, Constant };

enum class TokenKind { End, Name, Number, Text, Symbol, LeftParen, RightParen };

// Parentheses and NOTs nested deeper than this are refused, so that no text
// can exhaust the stack of the parser or of the evaluation.
constexpr int MaxNesting = 256;

struct Token {
    TokenKind Kind = TokenKind::End;
    QString Text;
    qsizetype Position = 0;
};

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('.');
}

} // namespace

struct FilterExpression::Node {
    Op Kind = Op::Constant;
    std::unique_ptr<Node> Left;
    std::unique_ptr<Node> Right;
    // The operands of OR and AND, in order: a long chain stays one flat node.
    std::vector<std::unique_ptr<Node>> Terms;
    int FieldIndex = -1;
    FieldType Type = FieldType::Unknown;
    QVariant Value;
};

namespace {

using Node = FilterExpression::Node;

class Parser {
public:
    Parser(const QString &text, const FieldList &fields)
        : FText(text)
        , FFields(fields)
    {
        Advance();
    }

    std::unique_ptr<Node> Parse()
    {
        auto root = ParseOr();
        if (FToken.Kind != TokenKind::End)
            Fail();
        return root;
    }

private:
    [[noreturn]] void Fail() const
    {
        throw EDatabaseError(QStringLiteral("{Ошибка в тексте фильтра в позиции %d: %s}"),
                             {QString::number(FToken.Position + 1), FText});
    }

    // Counts one level of nesting while it lives.
    class Nested {
    public:
        explicit Nested(Parser &parser)
            : FParser(parser)
        {
            if (++FParser.FDepth > MaxNesting)
                throw EDatabaseError(QStringLiteral("{Слишком глубокая вложенность в тексте фильтра в позиции %d: %s}"),
                                     {QString::number(FParser.FToken.Position + 1), FParser.FText});
        }
        ~Nested() { --FParser.FDepth; }
        Nested(const Nested &) = delete;
        Nested &operator=(const Nested &) = delete;

    private:
        Parser &FParser;
    };

    bool IsWord(const char *word) const
    {
        return FToken.Kind == TokenKind::Name && FToken.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    void Advance()
    {
        while (FPos < FText.size() && FText.at(FPos).isSpace())
            ++FPos;
        FToken = Token{};
        FToken.Position = FPos;
        if (FPos >= FText.size())
            return;
        const QChar c = FText.at(FPos);
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            FToken.Kind = c == QLatin1Char('(') ? TokenKind::LeftParen : TokenKind::RightParen;
            ++FPos;
            return;
        }
        if (c == QLatin1Char('\'')) {
            FToken.Kind = TokenKind::Text;
            ++FPos;
            for (;;) {
                if (FPos >= FText.size())
                    Fail();
                const QChar t = FText.at(FPos++);
                if (t == QLatin1Char('\'')) {
                    if (FPos < FText.size() && FText.at(FPos) == QLatin1Char('\'')) {
                        FToken.Text += t;
                        ++FPos;
                        continue;
                    }
                    return;
                }
                FToken.Text += t;
            }
        }
        if (c == QLatin1Char('[')) {
            const qsizetype close = FText.indexOf(QLatin1Char(']'), FPos);
            if (close < 0)
                Fail();
            FToken.Kind = TokenKind::Name;
            FToken.Text = FText.mid(FPos + 1, close - FPos - 1);
            FPos = close + 1;
            return;
        }
        const bool sign = c == QLatin1Char('-') && FPos + 1 < FText.size() && FText.at(FPos + 1).isDigit();
        if (c.isDigit() || sign) {
            qsizetype end = FPos + 1;
            while (end < FText.size() && (FText.at(end).isDigit() || FText.at(end) == QLatin1Char('.')))
                ++end;
            FToken.Kind = TokenKind::Number;
            FToken.Text = FText.mid(FPos, end - FPos);
            FPos = end;
            return;
        }
        if (IsNameChar(c)) {
            qsizetype end = FPos;
            while (end < FText.size() && IsNameChar(FText.at(end)))
                ++end;
            FToken.Kind = TokenKind::Name;
            FToken.Text = FText.mid(FPos, end - FPos);
            FPos = end;
            return;
        }
        for (const char *symbol : {"<>", "!=", "<=", ">=", "=", "<", ">"}) {
            const QLatin1String s(symbol);
            if (QStringView(FText).mid(FPos).startsWith(s)) {
                FToken.Kind = TokenKind::Symbol;
                FToken.Text = s;
                FPos += s.size();
                return;
            }
        }
        Fail();
    }

    static std::unique_ptr<Node> Make(Op kind, std::unique_ptr<Node> left, std::unique_ptr<Node> right = nullptr)
    {
        auto node = std::make_unique<Node>();
        node->Kind = kind;
        node->Left = std::move(left);
        node->Right = std::move(right);
        return node;
    }

    // Operands joined by the word, as one node when there are several.
    std::unique_ptr<Node> ParseChain(Op kind, const char *word, std::unique_ptr<Node> (Parser::*operand)())
    {
        auto first = (this->*operand)();
        if (!IsWord(word))
            return first;
        auto chain = Make(kind, nullptr);
        chain->Terms.push_back(std::move(first));
        while (IsWord(word)) {
            Advance();
            chain->Terms.push_back((this->*operand)());
        }
        return chain;
    }

    std::unique_ptr<Node> ParseOr() { return ParseChain(Op::Or, "OR", &Parser::ParseAnd); }
    std::unique_ptr<Node> ParseAnd() { return ParseChain(Op::And, "AND", &Parser::ParseNot); }

    std::unique_ptr<Node> ParseNot()
    {
        if (IsWord("NOT")) {
            const Nested nested(*this);
            Advance();
            return Make(Op::Not, ParseNot());
        }
        return ParseComparison();
    }

    std::unique_ptr<Node> ParseComparison()
    {
        auto left = ParseOperand();
        if (IsWord("IS")) {
            Advance();
            bool negated = false;
            if (IsWord("NOT")) {
                negated = true;
                Advance();
            }
            if (!IsWord("NULL"))
                Fail();
            Advance();
            return Make(negated ? Op::IsNotNull : Op::IsNull, std::move(left));
        }
        if (FToken.Kind != TokenKind::Symbol)
            return left;
        static const QHash<QString, Op> ops{{QStringLiteral("="), Op::Equal},       {QStringLiteral("<>"), Op::NotEqual},
                                            {QStringLiteral("!="), Op::NotEqual},   {QStringLiteral("<"), Op::Less},
                                            {QStringLiteral(">"), Op::Greater},     {QStringLiteral("<="), Op::LessEqual},
                                            {QStringLiteral(">="), Op::GreaterEqual}};
        const Op op = ops.value(FToken.Text);
        Advance();
        auto node = Make(op, std::move(left), ParseOperand());
        TypeComparison(*node);
        return node;
    }

    // Fixes the type a comparison works in (a field's type wins over a
    // constant's) and converts its constants to it once. A constant that the
    // field's type cannot take makes the comparison one of texts.
    static void TypeComparison(Node &node)
    {
        const Node &left = *node.Left;
        const Node &right = *node.Right;
        if (left.Kind == Op::Field)
            node.Type = left.Type;
        else if (right.Kind == Op::Field)
            node.Type = right.Type;
        else
            node.Type = left.Value.typeId() == QMetaType::Double && right.Value.typeId() == QMetaType::Double
                            ? FieldType::Float
                            : FieldType::WideString;
        try {
            ConvertConstant(*node.Left, node.Type);
            ConvertConstant(*node.Right, node.Type);
        } catch (const EConvertError &) {
            node.Type = FieldType::WideString;
            ConvertConstant(*node.Left, node.Type);
            ConvertConstant(*node.Right, node.Type);
        }
    }

    static void ConvertConstant(Node &node, FieldType type)
    {
        if (node.Kind == Op::Constant && node.Value.isValid())
            node.Value = IsTextType(type) ? QVariant(FieldValueToText(type, node.Value)) : ToFieldValue(type, node.Value);
    }

    std::unique_ptr<Node> ParseOperand()
    {
        auto node = std::make_unique<Node>();
        switch (FToken.Kind) {
        case TokenKind::LeftParen: {
            const Nested nested(*this);
            Advance();
            auto inner = ParseOr();
            if (FToken.Kind != TokenKind::RightParen)
                Fail();
            Advance();
            return inner;
        }
        case TokenKind::Number: {
            bool ok = false;
            const double number = QLocale::c().toDouble(FToken.Text, &ok);
            if (!ok)
                Fail();
            node->Value = number;
            break;
        }
        case TokenKind::Text: node->Value = FToken.Text; break;
        case TokenKind::Name: {
            if (IsWord("NULL")) {
                node->Value = QVariant();
                break;
            }
            const Field *field = FFields.FieldByName(FToken.Text);
            node->Kind = Op::Field;
            node->FieldIndex = field->Index();
            node->Type = field->DataType();
            break;
        }
        default: Fail();
        }
        Advance();
        return node;
    }

    const QString &FText;
    const FieldList &FFields;
    qsizetype FPos = 0;
    Token FToken;
    int FDepth = 0;
};

QVariant ValueOf(const Node &node, const PackedRow &values)
{
    return node.Kind == Op::Field ? values[size_t(node.FieldIndex)] : node.Value;
}

// One side of a comparison in the comparison's type. Constants were converted
// when the text was compiled; a field of another type is converted here, and
// a value that does not convert compares as NULL (false).
QVariant Operand(const Node &node, FieldType type, const PackedRow &values)
{
    if (node.Kind != Op::Field)
        return node.Value;
    const QVariant &value = values[size_t(node.FieldIndex)];
    if (node.Type == type)
        return value;
    if (IsTextType(type))
        return FieldValueToText(node.Type, value);
    try {
        return ToFieldValue(type, value);
    } catch (const EConvertError &) {
        return {};
    }
}

bool Compare(const Node &node, const PackedRow &values)
{
    const QVariant left = Operand(*node.Left, node.Type, values);
    const QVariant right = Operand(*node.Right, node.Type, values);
    if (IsNullValue(left) || IsNullValue(right))
        return false;
    const int order = CompareFieldValues(node.Type, left, right);
    switch (node.Kind) {
    case Op::Equal: return order == 0;
    case Op::NotEqual: return order != 0;
    case Op::Less: return order < 0;
    case Op::Greater: return order > 0;
    case Op::LessEqual: return order <= 0;
    default: return order >= 0;
    }
}

bool Evaluate(const Node &node, const PackedRow &values)
{
    switch (node.Kind) {
    case Op::Or:
        return std::any_of(node.Terms.begin(), node.Terms.end(),
                           [&values](const auto &term) { return Evaluate(*term, values); });
    case Op::And:
        return std::all_of(node.Terms.begin(), node.Terms.end(),
                           [&values](const auto &term) { return Evaluate(*term, values); });
    case Op::Not: return !Evaluate(*node.Left, values);
    case Op::IsNull: return IsNullValue(ValueOf(*node.Left, values));
    case Op::IsNotNull: return !IsNullValue(ValueOf(*node.Left, values));
    case Op::Field:
    case Op::Constant: {
        const QVariant value = ValueOf(node, values);
        return !IsNullValue(value) && value.toBool();
    }
    default: return Compare(node, values);
    }
}

} // namespace

FilterExpression::FilterExpression(const QString &text, const FieldList &fields)
    : FRoot(Parser(text, fields).Parse())
{
}

FilterExpression::~FilterExpression() = default;

bool FilterExpression::Accept(const PackedRow &values) const
{
    return Evaluate(*FRoot, values);
}
