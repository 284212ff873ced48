/*
 * Turns script text into a ScriptProgram in a single pass of recursive descent. The text is split
 * into lexemes first; then declarations and statements are parsed, and names are resolved, types
 * checked and constants folded while each node is built, so a script's own names must be declared
 * before they are used. Expressions go down through ParseExpression, ParseSimple, ParseTerm and
 * ParseFactor to ParseDesignator, which resolves a name, and Postfix, which adds indices and
 * members. FScope, FWith and FLoops carry the context that gives a name or a jump its meaning. An
 * error ends the whole compilation as an exception.
 */
#include "platform/script/script_compiler.h"

#include "platform/script/script_builtins.h"
#include "platform/script/script_host.h"
#include "platform/script/script_lexer.h"

namespace {

using namespace ScriptNodes;
using T = ScriptToken;

// Counts open Nesting guards, not brackets. ParseStatement, ParseExpression and ParseFactor hold
// one each, so every level of parentheses in an expression costs two.
constexpr int MaxNesting = 200;

ScriptTypeRef Basic(ScriptType type)
{
    return ScriptTypeInfo::Basic(type);
}

// What a name in a scope stands for. The kind decides which fields count: a constant uses
// constant, a routine uses routine, and a variable uses global if that is set, otherwise slot
// together with reference.
struct Symbol {
    enum class Kind { Variable, Constant, Routine };
    Kind kind = Kind::Variable;
    ScriptTypeRef type;
    // An index among the routine's value slots, or among its references when reference is set; the
    // two are numbered apart.
    int slot = 0;
    bool reference = false;
    ScriptValue *global = nullptr;
    ScriptValue constant;
    ScriptRoutine *routine = nullptr;
};

// One link in the chain of visible names. Level 0 is the global scope and has no routine; each
// nested routine adds one level. The scopes of routines live on the C++ stack inside ParseRoutine,
// so a pointer to one must not outlast that call.
struct Scope {
    Scope *outer = nullptr;
    int level = 0;
    ScriptRoutine *routine = nullptr;
    QHash<QString, Symbol> names;
};

// A `with` object: its holder variable and how deep it was declared.
struct WithTarget {
    int level;
    int slot;
    ScriptValue *global;
};

// A date counts as a number, so it may be compared and combined with Integer and Real.
bool IsNumeric(ScriptType t)
{
    return t == ScriptType::Integer || t == ScriptType::Real || t == ScriptType::Date;
}

// Compares only the kinds of type, so objects of different classes or arrays of different elements
// pass. Integer fits Real or Date, but Real does not fit Integer.
bool Assignable(ScriptType target, ScriptType source)
{
    // A Variant on either side is let through, to be settled at run time. None, the type of a
    // procedure's result, is still refused, even when both sides are None.
    if (target == ScriptType::Variant || source == ScriptType::Variant || target == source)
        return source != ScriptType::None;
    if (target == ScriptType::Real || target == ScriptType::Date)
        return IsNumeric(source);
    return false;
}

class Compiler {
public:
    // Keeps a reference to the input, which must therefore live until Run has returned.
    explicit Compiler(const ScriptCompileInput &input)
        : FInput(input), FLexemes(ScriptLex(input.text)), FProgram(std::make_unique<ScriptProgram>())
    {
        // The program takes the parents over because its nodes may point at their variables and
        // routines.
        FProgram->parents = input.parents;
        FProgram->parentPrograms = input.parentPrograms;
        FGlobalScope.level = 0;
        FScope = &FGlobalScope;
    }

    // Can be called once per compiler, since the finished program is moved out of it. Script
    // errors and host exceptions both leave as EScriptError with a position.
    std::unique_ptr<ScriptProgram> Run()
    {
        try {
            return ParseProgram();
        } catch (EScriptError &error) {
            // A value refused while compiling (a constant, an array's size) is placed at the token reached.
            if (!error.HasPosition())
                error.SetPosition(Current().position);
            // The error was caught by reference, so rethrowing it carries the position just set.
            throw;
        } catch (const Exception &error) {
            throw EScriptError(error.RawMessage(), error.Arguments(), Current().position, error.Detail());
        }
    }

private:
    // A script may consist of declarations alone; its main part is then an empty statement. After
    // the final dot nothing but the end of the text is accepted.
    std::unique_ptr<ScriptProgram> ParseProgram()
    {
        ParseDeclarations();
        const ScriptPosition at = Current().position;
        if (Current().token == T::Begin) {
            FProgram->main = ParseCompound();
            Expect(T::Dot);
        } else {
            FProgram->main = Empty(at);
        }
        Expect(T::End);
        return std::move(FProgram);
    }

    // ---- lexemes

    const ScriptLexeme &Current() const { return FLexemes[FAt]; }
    // At the last lexeme this returns that lexeme again. The subtraction needs a list that is
    // never empty.
    const ScriptLexeme &Next() const { return FLexemes[std::min(FAt + 1, FLexemes.size() - 1)]; }
    bool Is(T token) const { return Current().token == token; }
    void Advance()
    {
        // The index stops at the last lexeme, so Current stays valid however often this is called,
        // and an unfinished construct fails in Expect instead of running off the list.
        if (FAt + 1 < FLexemes.size())
            ++FAt;
    }
    // Consumes the token only on a match, so after false the caller can try another alternative at
    // the same place.
    bool Accept(T token)
    {
        if (!Is(token))
            return false;
        Advance();
        return true;
    }
    [[noreturn]] void Expected(const QString &what) const
    {
        throw EScriptError(QStringLiteral("{Ожидается} %s"), {what}, Current().position);
    }
    void Expect(T token)
    {
        if (!Accept(token))
            Expected(ScriptTokenSpelling(token));
    }
    // The result refers into FLexemes, which does not change after construction, so callers may
    // keep it while they parse on. Its text is what lookups compare with upper-case names such as
    // CREATE; its spelling goes into messages.
    const ScriptLexeme &ExpectName()
    {
        if (!Is(T::Name))
            Expected(ScriptTokenSpelling(T::Name));
        const ScriptLexeme &name = Current();
        Advance();
        return name;
    }
    [[noreturn]] static void Incompatible(ScriptPosition at)
    {
        throw EScriptError(QStringLiteral("{Несовместимые типы}"), {}, at);
    }
    // Deep nesting is refused before it can exhaust the stack.
    struct Nesting {
        explicit Nesting(Compiler &c) : compiler(c)
        {
            // The 201st open guard throws. The destructor does not run for a guard whose
            // constructor threw, so the count stays raised, which does no harm as compilation ends
            // there.
            if (++compiler.FNesting > MaxNesting)
                throw EScriptError(QStringLiteral("{Переполнение стека вызовов}"), {}, compiler.Current().position);
        }
        ~Nesting() { --compiler.FNesting; }
        Compiler &compiler;
    };

    // ---- names

    void Declare(const ScriptLexeme &name, Symbol symbol)
    {
        // Only the current scope is searched, so a local name may hide one from an outer scope,
        // while a second declaration in the same scope is an error.
        if (FScope->names.contains(name.text))
            throw EScriptError(QStringLiteral("{Повторное объявление}: %s"), {name.spelling}, name.position);
        FScope->names.insert(name.text, std::move(symbol));
    }

    // Storage for a new variable of the current scope.
    Symbol NewVariable(const QString &name, ScriptTypeRef type, const std::optional<ScriptValue> &initial = {})
    {
        // Only makes the storage and its starting value. The name becomes visible when the caller
        // passes the symbol to Declare.
        Symbol symbol;
        symbol.type = type;
        // Either a value converted to the declared type or the type itself is recorded as the
        // start. A Variant without an initial value gets neither.
        ScriptStart start;
        if (initial)
            start.value = ScriptConvert(type->type, *initial, FConstRuntime);
        else if (type->type != ScriptType::Variant)
            start.type = type;
        if (FScope->level == 0) {
            // Storage for globals is made while compiling, so that nodes can point straight at it.
            // The program keeps these pointers, and the values must live as long as it does.
            symbol.global = FInput.globals->Add(name, type, {});
            FProgram->globals.push_back({name, symbol.global, type, start});
        } else {
            ScriptRoutine *r = FScope->routine;
            symbol.slot = r->slotCount++;
            // Only slots with something to start from are listed, so a plain Variant adds no
            // entry.
            if (start.type || !start.value.IsUnassigned())
                r->initials.emplace_back(symbol.slot, start);
        }
        return symbol;
    }

    // Searches from the innermost scope outwards. The caller's found is set only on success, and
    // the returned pointer lasts only until that scope receives another name.
    const Symbol *FindInScopes(const QString &name, const Scope **found) const
    {
        for (const Scope *s = FScope; s; s = s->outer) {
            auto it = s->names.constFind(name);
            if (it != s->names.constEnd()) {
                *found = s;
                return &it.value();
            }
        }
        return nullptr;
    }

    static const ScriptGlobals::Entry *FindGlobal(const ScriptGlobals &globals, const QString &name)
    {
        auto it = globals.names.constFind(name);
        return it == globals.names.constEnd() ? nullptr : &it.value();
    }

    ScriptExprPtr VariableNode(ScriptPosition at, const Symbol &symbol, int level)
    {
        if (symbol.global)
            return Global(at, symbol.global, symbol.type);
        // The second argument is how many levels out the variable was declared: code at level 2
        // using a variable of level 1 passes 1, and a routine's own variable gives 0.
        return Local(at, FScope->level - level, symbol.slot, symbol.reference, symbol.type);
    }

    // ---- declarations

    void ParseDeclarations()
    {
        // Sections may come in any order and be repeated. The loop ends at the first token that
        // opens none of them, and the caller decides whether that token is allowed.
        for (;;) {
            if (Accept(T::Var)) {
                // At least one declaration must follow the keyword; more are read as long as a
                // name comes next.
                do
                    ParseVariables();
                while (Is(T::Name));
            } else if (Accept(T::Const)) {
                do
                    ParseConstant();
                while (Is(T::Name));
            } else if (Is(T::Procedure) || Is(T::Function)) {
                ParseRoutine();
            } else {
                return;
            }
        }
    }

    void ParseVariables()
    {
        // The type follows the names, so they are collected first. `A, B: Integer = 5` then makes
        // two separate variables, both starting at 5.
        std::vector<const ScriptLexeme *> names{&ExpectName()};
        while (Accept(T::Comma))
            names.push_back(&ExpectName());
        Expect(T::Colon);
        const ScriptTypeRef type = ParseType();
        std::optional<ScriptValue> initial;
        if (Accept(T::Equal))
            initial = ParseConstantValue(type->type);
        Expect(T::Semicolon);
        for (const ScriptLexeme *name : names)
            Declare(*name, NewVariable(name->text, type, initial));
    }

    void ParseConstant()
    {
        const ScriptLexeme &name = ExpectName();
        ScriptTypeRef type;
        if (Accept(T::Colon))
            type = ParseType();
        Expect(T::Equal);
        const ScriptPosition at = Current().position;
        ScriptExprPtr value = ParseExpression();
        // Operators on constants have been folded by now, so `2 * 3` arrives here as the single
        // constant 6.
        if (!value->IsConstant())
            Expected(Exception::Translate(QStringLiteral("{константа}")));
        if (type && !Assignable(type->type, value->Type()))
            Incompatible(at);
        Symbol symbol;
        symbol.kind = Symbol::Kind::Constant;
        symbol.type = type ? type : value->type;
        // FConstFrame has no variables behind it, which is why IsConstant must be tested before
        // Eval.
        symbol.constant = value->Eval(FConstFrame);
        // With a declared type the value is stored in that type: `const X: Real = 1` keeps a Real,
        // not the Integer that was written.
        if (type)
            symbol.constant = ScriptConvert(type->type, symbol.constant, FConstRuntime);
        Expect(T::Semicolon);
        // Declared last, so the constant's own value cannot refer to it.
        Declare(name, std::move(symbol));
    }

    // Checks the type but returns the value unconverted. An Integer given for a Real stays an
    // Integer until NewVariable or ParseParameters converts it.
    ScriptValue ParseConstantValue(ScriptType type)
    {
        const ScriptPosition at = Current().position;
        ScriptExprPtr value = ParseExpression();
        if (!value->IsConstant())
            Expected(Exception::Translate(QStringLiteral("{константа}")));
        if (!Assignable(type, value->Type()))
            Incompatible(at);
        return value->Eval(FConstFrame);
    }

    ScriptTypeRef ParseType()
    {
        if (Is(T::Array)) {
            const ScriptPosition at = Current().position;
            Advance();
            // array[a..b, c..d] of T is array[a..b] of array[c..d] of T, so
            // both a[i, j] and a[i][j] reach a cell.
            std::vector<ScriptArray::Bounds> bounds;
            // Without brackets the list stays empty, which later marks an open `array of`.
            if (Accept(T::LeftBracket)) {
                do {
                    // Bounds must be known while compiling; named constants and folded expressions
                    // serve as well as literals.
                    const qint64 low = ParseConstantValue(ScriptType::Integer).ToInteger();
                    Expect(T::DotDot);
                    const qint64 high = ParseConstantValue(ScriptType::Integer).ToInteger();
                    bounds.push_back({low, high});
                } while (Accept(T::Comma));
                Expect(T::RightBracket);
            }
            Expect(T::Of);
            ScriptTypeRef type = ParseType();
            if (bounds.empty())
                type = ArrayType(std::move(type), {});
            // Wraps from the last dimension to the first. For `array[1..2, 1..3] of Integer`,
            // Integer is first wrapped in 1..3 and the result in 1..2, so each type level holds
            // one pair of bounds.
            for (auto b = bounds.rbegin(); b != bounds.rend(); ++b)
                type = ArrayType(std::move(type), {*b});
            // The element type is parsed before this test, so its cells are included: two rows of
            // three count as 6.
            if (StaticCells(*type) > double(ScriptArray::MaxCells))
                throw EScriptError(QStringLiteral("{Слишком большой массив}"), {}, at);
            return type;
        }
        const ScriptLexeme &name = ExpectName();
        // Basic types are tried before host classes, so a class with the name of a basic type
        // cannot replace it.
        if (const std::optional<ScriptType> basic = ScriptBasicType(name.text))
            return Basic(*basic);
        if (FInput.host->Find(name.text))
            return ClassType(name.text);
        throw EScriptError(QStringLiteral("{Неизвестный идентификатор}: %s"), {name.spelling}, name.position);
    }

    // The cells of a static array with its static elements, all written.
    static double StaticCells(const ScriptTypeInfo &info)
    {
        // Counting in double lets the product of several large dimensions pass the qint64 range
        // and still compare as too large. A range whose high bound is just below the low one makes
        // the count 0, and an open array in the chain leaves it unchanged.
        double cells = 1;
        for (const ScriptTypeInfo *t = &info; t && t->type == ScriptType::Array; t = t->element.get())
            for (const ScriptArray::Bounds &b : t->bounds)
                cells *= double(std::max<qint64>(0, b.high - b.low + 1));
        return cells;
    }

    // An array of the element type; no bounds for `array of`.
    static ScriptTypeRef ArrayType(ScriptTypeRef element, std::vector<ScriptArray::Bounds> bounds)
    {
        auto info = std::make_shared<ScriptTypeInfo>();
        info->type = ScriptType::Array;
        info->element = std::move(element);
        info->bounds = std::move(bounds);
        return info;
    }

    static ScriptTypeRef ClassType(const QString &name)
    {
        auto info = std::make_shared<ScriptTypeInfo>();
        info->type = ScriptType::Object;
        // Must be upper-case, because MemberOf later passes it to the host's Find.
        info->className = name;
        return info;
    }

    // Parses the heading, nested declarations and body of one routine. Everything declared between
    // setting FScope and restoring it belongs to the routine.
    void ParseRoutine()
    {
        const bool isFunction = Is(T::Function);
        Advance();
        const ScriptLexeme &name = ExpectName();
        // Held through a unique_ptr so that r stays valid when routines nested in this one make
        // the vector grow.
        FProgram->routines.push_back(std::make_unique<ScriptRoutine>());
        ScriptRoutine *r = FProgram->routines.back().get();
        r->name = name.spelling;
        // A routine declared at the top gets level 1, one nested in it level 2.
        r->level = FScope->level + 1;
        r->isFunction = isFunction;
        Symbol symbol;
        symbol.kind = Symbol::Kind::Routine;
        symbol.routine = r;
        // Declared in the enclosing scope before the body is parsed, so the routine can call
        // itself and later code can call it.
        Declare(name, symbol);

        Scope scope;
        scope.outer = FScope;
        scope.level = r->level;
        scope.routine = r;
        FScope = &scope;
        if (Accept(T::LeftParen)) {
            if (!Is(T::RightParen)) {
                do
                    ParseParameters(*r);
                while (Accept(T::Semicolon));
            }
            Expect(T::RightParen);
        }
        // A procedure keeps the type None, which Assignable, Combine and comparisons refuse, so
        // its call cannot be used as a value.
        r->resultType = Basic(ScriptType::None);
        if (isFunction) {
            Expect(T::Colon);
            r->resultType = ParseType();
            Symbol result;
            result.type = r->resultType;
            // Slot 0 stands for the result both here and in FunctionResult; the two must agree.
            result.slot = 0;
            scope.names.insert(QStringLiteral("RESULT"), result);
            // As in NewVariable, a Variant needs no starting entry, while a typed result starts
            // from its type.
            if (r->resultType->type != ScriptType::Variant)
                r->initials.emplace_back(0, ScriptStart{r->resultType, {}});
        }
        Expect(T::Semicolon);
        ParseDeclarations();
        // Declarations are parsed only outside statements, so FLoops is 0 and FWith is empty here.
        // A body therefore cannot break out of a loop, or use a `with` object, that is not its
        // own.
        r->body = ParseCompound();
        Expect(T::Semicolon);
        // The names go away with the local scope; the routine itself stays in the program.
        FScope = scope.outer;
    }

    // Handles one group such as `var A, B: Integer`. All its names share the mode, the type and
    // the default value.
    void ParseParameters(ScriptRoutine &r)
    {
        ScriptParamMode mode = ScriptParamMode::Value;
        if (Accept(T::Var))
            mode = ScriptParamMode::Var;
        else if (Accept(T::Const))
            mode = ScriptParamMode::Const;
        std::vector<const ScriptLexeme *> names{&ExpectName()};
        while (Accept(T::Comma))
            names.push_back(&ExpectName());
        // A parameter without a type is a Variant.
        ScriptTypeRef type = Basic(ScriptType::Variant);
        if (Accept(T::Colon))
            type = ParseType();
        // Once a parameter has a default, every later group needs one too: arguments are matched
        // by position, so only those at the end can be left out.
        std::optional<ScriptValue> defaultValue;
        if (Accept(T::Equal))
            defaultValue = ScriptConvert(type->type, ParseConstantValue(type->type), FConstRuntime);
        else if (!r.params.empty() && r.params.back().defaultValue)
            Expected(QStringLiteral("'='"));
        for (const ScriptLexeme *name : names) {
            ScriptParam p;
            p.name = name->text;
            p.mode = mode;
            p.type = type;
            p.defaultValue = defaultValue;
            Symbol symbol;
            symbol.type = type;
            symbol.reference = mode == ScriptParamMode::Var;
            // For `(A: Integer; var B: Integer; C: Integer)`, A and C take consecutive value slots
            // while B takes a number from the references.
            symbol.slot = p.slot = symbol.reference ? r.refCount++ : r.slotCount++;
            Declare(*name, symbol);
            // Ends as the position of the last parameter without a default. For `(A; B; C = 1)` it
            // becomes 1, then 2, and C leaves it at 2.
            if (!defaultValue)
                r.requiredCount = int(r.params.size()) + 1;
            r.params.push_back(std::move(p));
        }
    }

    // ---- statements

    ScriptStmtPtr ParseCompound()
    {
        const ScriptPosition at = Current().position;
        Expect(T::Begin);
        std::vector<ScriptStmtPtr> statements = ParseStatements();
        Expect(T::EndKeyword);
        return Block(at, std::move(statements));
    }

    // `A; B;` gives three statements: after the last semicolon ParseStatement meets the closing
    // word and returns an empty one.
    std::vector<ScriptStmtPtr> ParseStatements()
    {
        std::vector<ScriptStmtPtr> statements;
        statements.push_back(ParseStatement());
        while (Accept(T::Semicolon))
            statements.push_back(ParseStatement());
        return statements;
    }

    ScriptStmtPtr ParseStatement()
    {
        Nesting nesting(*this);
        const ScriptPosition at = Current().position;
        switch (Current().token) {
        case T::Begin: return ParseCompound();
        case T::If: return ParseIf();
        case T::Case: return ParseCase();
        case T::For: return ParseFor();
        case T::While: {
            Advance();
            ScriptExprPtr condition = ParseCondition();
            Expect(T::Do);
            return While(at, std::move(condition), ParseLoopBody());
        }
        case T::Repeat: {
            Advance();
            // The body of `repeat` is a list of statements rather than one, so the loop count is
            // kept here and not through ParseLoopBody.
            ++FLoops;
            std::vector<ScriptStmtPtr> body = ParseStatements();
            --FLoops;
            Expect(T::Until);
            return Repeat(at, Block(at, std::move(body)), ParseCondition());
        }
        case T::Try: return ParseTry();
        case T::Raise: return ParseRaise();
        case T::With: return ParseWith();
        case T::Break:
        case T::Continue: {
            const bool isBreak = Is(T::Break);
            // Outside a loop `break` and `continue` are reported like unknown names.
            if (FLoops == 0)
                throw EScriptError(QStringLiteral("{Неизвестный идентификатор}: %s"), {Current().spelling}, at);
            Advance();
            return Jump(at, isBreak ? ScriptFlow::Break : ScriptFlow::Continue);
        }
        case T::Exit: Advance(); return Jump(at, ScriptFlow::Exit);
        case T::Name: return ParseAssignmentOrCall();
        // These tokens end an empty statement and are left in place for the caller. `else` is
        // among them for `if A then else B`.
        case T::Semicolon:
        case T::EndKeyword:
        case T::Until:
        case T::Except:
        case T::Finally:
        case T::Else: return Empty(at);
        default: Expected(QStringLiteral("'end'"));
        }
    }

    // Raises FLoops just for the body, which is what allows `break` and `continue` inside it.
    ScriptStmtPtr ParseLoopBody()
    {
        ++FLoops;
        ScriptStmtPtr body = ParseStatement();
        --FLoops;
        return body;
    }

    ScriptExprPtr ParseCondition()
    {
        const ScriptPosition at = Current().position;
        ScriptExprPtr condition = ParseExpression();
        // A Variant is accepted because its value is known only at run time.
        if (condition->Type() != ScriptType::Boolean && condition->Type() != ScriptType::Variant)
            Incompatible(at);
        return condition;
    }

    ScriptStmtPtr ParseIf()
    {
        const ScriptPosition at = Current().position;
        Advance();
        ScriptExprPtr condition = ParseCondition();
        Expect(T::Then);
        ScriptStmtPtr then = ParseStatement();
        // The nearest `if` takes the `else`: in `if A then if B then X else Y` the inner call sees
        // it first.
        ScriptStmtPtr otherwise = Accept(T::Else) ? ParseStatement() : nullptr;
        return If(at, std::move(condition), std::move(then), std::move(otherwise));
    }

    ScriptStmtPtr ParseCase()
    {
        const ScriptPosition at = Current().position;
        Advance();
        // The type is read before the branches because every label is checked against it.
        ScriptExprPtr selector = ParseExpression();
        const ScriptType selectorType = selector->Type();
        Expect(T::Of);
        std::vector<CaseBranch> branches;
        ScriptStmtPtr otherwise;
        while (!Is(T::EndKeyword)) {
            if (Accept(T::Else)) {
                // The `else` part takes a whole list of statements up to `end`, while a branch
                // takes a single one.
                otherwise = Block(at, ParseStatements());
                break;
            }
            CaseBranch branch;
            do {
                const ScriptValue low = ParseConstantValue(selectorType);
                // A single label is stored as a range with equal ends, so 3 becomes 3..3 and the
                // node handles one form only.
                const ScriptValue high = Accept(T::DotDot) ? ParseConstantValue(selectorType) : low;
                branch.ranges.emplace_back(low, high);
            } while (Accept(T::Comma));
            Expect(T::Colon);
            branch.body = ParseStatement();
            branches.push_back(std::move(branch));
            if (!Accept(T::Semicolon))
                break;
        }
        Expect(T::EndKeyword);
        return Case(at, std::move(selector), std::move(branches), std::move(otherwise));
    }

    ScriptStmtPtr ParseFor()
    {
        const ScriptPosition at = Current().position;
        Advance();
        // Kept for the messages, since ParseDesignator moves past it.
        const ScriptLexeme &name = Current();
        ScriptExprPtr variable = ParseDesignator();
        // An indexed element or an object's member can be a valid target elsewhere, but the loop
        // needs a plain variable to count in.
        if (!variable->IsPlainVariable())
            throw EScriptError(QStringLiteral("{Требуется переменная}: %s"), {name.spelling}, name.position);
        if (variable->Type() != ScriptType::Integer && variable->Type() != ScriptType::Variant)
            Incompatible(name.position);
        Expect(T::Assign);
        ScriptExprPtr from = ParseTyped(ScriptType::Integer);
        // Read before Accept consumes the word that tells the two directions apart.
        const bool down = Is(T::Downto);
        if (!Accept(T::To) && !Accept(T::Downto))
            Expected(ScriptTokenSpelling(T::To));
        ScriptExprPtr to = ParseTyped(ScriptType::Integer);
        Expect(T::Do);
        return For(at, std::move(variable), std::move(from), std::move(to), down, ParseLoopBody());
    }

    ScriptExprPtr ParseTyped(ScriptType type)
    {
        const ScriptPosition at = Current().position;
        ScriptExprPtr value = ParseExpression();
        if (!Assignable(type, value->Type()))
            Incompatible(at);
        return value;
    }

    ScriptStmtPtr ParseTry()
    {
        const ScriptPosition at = Current().position;
        Advance();
        ScriptStmtPtr body = Block(at, ParseStatements());
        // One `try` has either an `except` or a `finally` part; using both takes two nested
        // statements. The handler is a plain list of statements.
        if (Accept(T::Except)) {
            ScriptStmtPtr handler = Block(at, ParseStatements());
            Expect(T::EndKeyword);
            return TryExcept(at, std::move(body), std::move(handler));
        }
        if (!Accept(T::Finally))
            Expected(ScriptTokenSpelling(T::Except));
        ScriptStmtPtr finally = Block(at, ParseStatements());
        Expect(T::EndKeyword);
        return TryFinally(at, std::move(body), std::move(finally));
    }

    ScriptStmtPtr ParseRaise()
    {
        const ScriptPosition at = Current().position;
        Advance();
        // With nothing after it, `raise` passes a null expression to the node instead of a new
        // exception.
        if (Is(T::Semicolon) || Is(T::EndKeyword) || Is(T::Else) || Is(T::Until))
            return Raise(at, nullptr);
        const ScriptPosition valueAt = Current().position;
        ScriptExprPtr exception = ParseExpression();
        // Tests the class known at compile time, which NewExceptionOf sets, and not what the value
        // turns out to be at run time.
        if (exception->type->className != QLatin1String("EXCEPTION"))
            Incompatible(valueAt);
        return Raise(at, std::move(exception));
    }

    ScriptStmtPtr ParseWith()
    {
        const ScriptPosition at = Current().position;
        Advance();
        std::vector<std::pair<ScriptExprPtr, ScriptExprPtr>> objects;
        do {
            ScriptExprPtr object = ParseExpression();
            // Holds the object while the body runs, so the object expression is not repeated for
            // each member. It is not passed to Declare, so no name in the script reaches it.
            const Symbol holder = NewVariable(QString(), Basic(ScriptType::Variant));
            // Pushed before the next object is parsed: in `with A, B do`, B may itself be a member
            // of A.
            FWith.push_back({FScope->level, holder.slot, holder.global});
            objects.emplace_back(VariableNode(at, holder, FScope->level), std::move(object));
        } while (Accept(T::Comma));
        Expect(T::Do);
        ScriptStmtPtr body = ParseStatement();
        // Wraps from the last object to the first, so in `with A, B do` the node for A encloses
        // the one for B. Each round removes one FWith entry, which leaves the list as it was
        // before the statement.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            body = With(at, std::move(it->first), std::move(it->second), std::move(body));
            FWith.pop_back();
        }
        return body;
    }

    ScriptStmtPtr ParseAssignmentOrCall()
    {
        const ScriptPosition at = Current().position;
        ScriptExprPtr target;
        // The lookahead comes first because ParseDesignator would take a function's name as a
        // call. If FunctionResult returns null it has consumed nothing, and the normal path starts
        // at the same name.
        if (Next().token == T::Assign)
            target = FunctionResult();
        if (!target)
            target = ParseDesignator();
        if (Is(T::Assign)) {
            if (!target->IsAssignable()) {
                // A host member that cannot be assigned gets its own message. The lexeme just
                // before `:=` is the one named, as Count in `List.Count := 1`.
                if (target->HostMember())
                    throw EScriptError(QStringLiteral("{Свойство только для чтения}: %s"), {FLexemes[FAt - 1].spelling}, at);
                throw EScriptError(QStringLiteral("{Требуется переменная}: %s"), {FLexemes[FAt - 1].spelling}, at);
            }
            Advance();
            const ScriptPosition valueAt = Current().position;
            ScriptExprPtr value = ParseExpression();
            if (!Assignable(target->Type(), value->Type()))
                Incompatible(valueAt);
            return Assign(at, std::move(target), std::move(value));
        }
        // A target that is not a call yet may become one through MakeCall, as for a member written
        // without parentheses. If that fails, the statement is taken for an assignment that lacks
        // its `:=`.
        if (!target->IsCall() && !target->MakeCall())
            Expected(ScriptTokenSpelling(T::Assign));
        return Evaluate(at, std::move(target));
    }

    // The name of a function being compiled, as the target of an assignment.
    ScriptExprPtr FunctionResult()
    {
        const Scope *scope = nullptr;
        const Symbol *symbol = FindInScopes(Current().text, &scope);
        if (!symbol || symbol->kind != Symbol::Kind::Routine || !symbol->routine->isFunction)
            return nullptr;
        // The function must be one whose body is being parsed now. One that is merely visible
        // matches no scope in the chain, and the result is null.
        for (const Scope *s = FScope; s; s = s->outer) {
            if (s->routine == symbol->routine) {
                const ScriptPosition at = Current().position;
                Advance();
                // In a procedure at level 2 nested in function F at level 1, `F := 1` writes slot
                // 0 one level out.
                return Local(at, FScope->level - s->level, 0, false, symbol->routine->resultType);
            }
        }
        return nullptr;
    }

    // ---- expressions

    ScriptExprPtr ParseExpression()
    {
        Nesting nesting(*this);
        ScriptExprPtr left = ParseSimple();
        for (;;) {
            const ScriptPosition at = Current().position;
            if (Accept(T::In)) {
                // The right side of `in` must be a bracketed list written in place; a variable is
                // not accepted.
                if (!Is(T::LeftBracket))
                    Expected(QStringLiteral("'['"));
                left = In(at, std::move(left), ParseSetItems());
                continue;
            }
            const std::optional<Binary> op = Relational(Current().token);
            if (!op)
                return left;
            Advance();
            ScriptExprPtr right = ParseSimple();
            const ScriptType a = left->Type();
            const ScriptType b = right->Type();
            // Mixed operands pass if one is a Variant or both are numbers, so an Integer compares
            // with a Date but not with a String. The line below still refuses a procedure's None.
            const bool comparable = a == ScriptType::Variant || b == ScriptType::Variant || a == b
                                    || (IsNumeric(a) && IsNumeric(b));
            if (!comparable || a == ScriptType::None || b == ScriptType::None)
                Incompatible(at);
            // Asked before the operands are moved into the new node.
            const bool constant = left->IsConstant() && right->IsConstant();
            left = Fold(MakeBinary(at, *op, std::move(left), std::move(right), Basic(ScriptType::Boolean)), constant);
        }
    }

    static std::optional<Binary> Relational(T token)
    {
        switch (token) {
        case T::Equal: return Binary::Equal;
        case T::NotEqual: return Binary::NotEqual;
        case T::Less: return Binary::Less;
        case T::LessEqual: return Binary::LessEqual;
        case T::Greater: return Binary::Greater;
        case T::GreaterEqual: return Binary::GreaterEqual;
        default: return std::nullopt;
        }
    }

    ScriptExprPtr ParseSimple()
    {
        ScriptExprPtr left = ParseTerm();
        for (;;) {
            const ScriptPosition at = Current().position;
            Binary op;
            switch (Current().token) {
            case T::Plus: op = Binary::Add; break;
            case T::Minus: op = Binary::Subtract; break;
            // `or` and `xor` bind like plus, tighter than comparisons. With Integers, `A = 1 or B
            // = 2` reads as `(A = (1 or B)) = 2` and is refused, so each comparison needs
            // parentheses.
            case T::Or: op = Binary::Or; break;
            case T::Xor: op = Binary::Xor; break;
            default: return left;
            }
            Advance();
            // The result becomes the next left operand, so `7 - 2 - 1` is `(7 - 2) - 1`, which is
            // 4.
            left = Combine(at, op, std::move(left), ParseTerm());
        }
    }

    ScriptExprPtr ParseTerm()
    {
        ScriptExprPtr left = ParseFactor();
        for (;;) {
            const ScriptPosition at = Current().position;
            Binary op;
            switch (Current().token) {
            case T::Star: op = Binary::Multiply; break;
            case T::Slash: op = Binary::Divide; break;
            case T::Div: op = Binary::Div; break;
            case T::Mod: op = Binary::Mod; break;
            // `and` belongs with multiplication and binds tighter than `or`.
            case T::And: op = Binary::And; break;
            case T::Shl: op = Binary::Shl; break;
            case T::Shr: op = Binary::Shr; break;
            default: return left;
            }
            Advance();
            left = Combine(at, op, std::move(left), ParseFactor());
        }
    }

    // The operator's result type, or a compile error for operands it cannot take.
    ScriptExprPtr Combine(ScriptPosition at, Binary op, ScriptExprPtr left, ScriptExprPtr right)
    {
        const ScriptType a = left->Type();
        const ScriptType b = right->Type();
        // Must come before the Variant cases, which would otherwise let a procedure's result
        // through next to a Variant.
        if (a == ScriptType::None || b == ScriptType::None)
            Incompatible(at);
        const bool variant = a == ScriptType::Variant || b == ScriptType::Variant;
        // A Variant may turn out to hold an Integer, so it is accepted where an Integer is needed.
        const auto integral = [](ScriptType t) { return t == ScriptType::Integer || t == ScriptType::Variant; };
        ScriptType result = ScriptType::Variant;
        switch (op) {
        case Binary::Add:
        case Binary::Subtract:
        case Binary::Multiply:
            if (variant)
                break;
            // Two Integers give an Integer and other numbers a Real, with one exception: adding or
            // subtracting with exactly one Date gives a Date. So Date + 1 is a Date, Date - Date a
            // Real and Date * 2 a Real.
            if (a == ScriptType::String && b == ScriptType::String && op == Binary::Add)
                result = ScriptType::String;
            else if (a == ScriptType::Integer && b == ScriptType::Integer)
                result = ScriptType::Integer;
            else if (IsNumeric(a) && IsNumeric(b))
                result = (a == ScriptType::Date) != (b == ScriptType::Date) && op != Binary::Multiply ? ScriptType::Date
                                                                                                     : ScriptType::Real;
            else
                Incompatible(at);
            break;
        case Binary::Divide:
            if (!variant && !(IsNumeric(a) && IsNumeric(b)))
                Incompatible(at);
            // Division with a slash is Real even for two Integers or a Variant.
            result = ScriptType::Real;
            break;
        case Binary::Div:
        case Binary::Mod:
        case Binary::Shl:
        case Binary::Shr:
            if (!integral(a) || !integral(b))
                Incompatible(at);
            // The result is Integer even when an operand is a Variant.
            result = ScriptType::Integer;
            break;
        default: // and, or, xor
            if (variant)
                break;
            // Two Booleans give a Boolean and two Integers an Integer; a mix of the two is
            // refused.
            if (a == ScriptType::Boolean && b == ScriptType::Boolean)
                result = ScriptType::Boolean;
            else if (a == ScriptType::Integer && b == ScriptType::Integer)
                result = ScriptType::Integer;
            else
                Incompatible(at);
        }
        if (variant && result != ScriptType::Real && result != ScriptType::Integer)
            result = ScriptType::Variant;
        // Read before the moves below empty both pointers.
        const bool constant = left->IsConstant() && right->IsConstant();
        return Fold(MakeBinary(at, op, std::move(left), std::move(right), Basic(result)), constant);
    }

    // An operation on constants is done once, here; one that fails is left
    // to fail when it runs.
    ScriptExprPtr Fold(ScriptExprPtr expr, bool constant)
    {
        if (!constant)
            return expr;
        try {
            // The new node keeps the position and the type already chosen. Folding goes step by
            // step: `1 + 2 + 3` becomes 3 and then 6.
            return Constant(expr->position, expr->Eval(FConstFrame), expr->type);
        } catch (const EScriptError &) {
            return expr;
        }
    }

    ScriptExprPtr ParseFactor()
    {
        Nesting nesting(*this);
        const ScriptLexeme &lexeme = Current();
        const ScriptPosition at = lexeme.position;
        switch (lexeme.token) {
        case T::Integer: Advance(); return Constant(at, lexeme.integer, Basic(ScriptType::Integer));
        case T::Real: Advance(); return Constant(at, lexeme.real, Basic(ScriptType::Real));
        // Strings and parenthesised expressions go through Postfix, so they can be indexed
        // directly, as in `'abc'[1]`; numbers cannot.
        case T::String: Advance(); return Postfix(Constant(at, lexeme.text, Basic(ScriptType::String)));
        case T::Nil: Advance(); return Constant(at, ScriptObject{}, Basic(ScriptType::Object));
        case T::LeftParen: {
            Advance();
            ScriptExprPtr inner = ParseExpression();
            Expect(T::RightParen);
            return Postfix(std::move(inner));
        }
        // Brackets read as a value build an array, while ParseExpression reads the same items as a
        // set after `in`.
        case T::LeftBracket: return ArrayOf(at, ParseSetItems());
        case T::Not: {
            Advance();
            // The operand is a single factor, so `not A = B` means `(not A) = B`.
            ScriptExprPtr operand = ParseFactor();
            const ScriptType t = operand->Type();
            if (t != ScriptType::Boolean && t != ScriptType::Integer && t != ScriptType::Variant)
                Incompatible(at);
            const bool constant = operand->IsConstant();
            return Fold(MakeUnary(at, Unary::Not, std::move(operand), Basic(t)), constant);
        }
        case T::Minus:
        case T::Plus: {
            const bool negate = lexeme.token == T::Minus;
            Advance();
            // The sign applies to the next factor alone: `-A * B` negates A and then multiplies.
            ScriptExprPtr operand = ParseFactor();
            const ScriptType t = operand->Type();
            if (!IsNumeric(t) && t != ScriptType::Variant)
                Incompatible(at);
            // A plus sign is checked for type and then leaves no node behind.
            if (!negate)
                return operand;
            const bool constant = operand->IsConstant();
            return Fold(MakeUnary(at, Unary::Negate, std::move(operand), Basic(t)), constant);
        }
        case T::Name: return ParseDesignator();
        default: Expected(ScriptTokenSpelling(T::Integer));
        }
    }

    std::vector<SetItem> ParseSetItems()
    {
        Expect(T::LeftBracket);
        std::vector<SetItem> items;
        if (!Is(T::RightBracket)) {
            do {
                SetItem item;
                item.low = ParseExpression();
                // For a single value high stays null, which tells it from a range.
                if (Accept(T::DotDot))
                    item.high = ParseExpression();
                items.push_back(std::move(item));
            } while (Accept(T::Comma));
        }
        Expect(T::RightBracket);
        return items;
    }

    std::vector<ScriptExprPtr> ParseArguments()
    {
        std::vector<ScriptExprPtr> args;
        // No parentheses and empty ones both give an empty list. A caller that must tell `Name`
        // from `Name()` has to look at the token before calling this.
        if (!Accept(T::LeftParen))
            return args;
        if (!Is(T::RightParen)) {
            do
                args.push_back(ParseExpression());
            while (Accept(T::Comma));
        }
        Expect(T::RightParen);
        return args;
    }

    // Gives a name its meaning, and the order of the tests decides which one wins: the script's
    // own scopes come first, then ParseOuterName, so a local variable hides a built-in routine of
    // the same name.
    ScriptExprPtr ParseDesignator()
    {
        const ScriptLexeme &name = ExpectName();
        const ScriptPosition at = name.position;
        const Scope *scope = nullptr;
        if (const Symbol *symbol = FindInScopes(name.text, &scope)) {
            switch (symbol->kind) {
            case Symbol::Kind::Variable: return Postfix(VariableNode(at, *symbol, scope->level));
            case Symbol::Kind::Constant: return Postfix(Constant(at, symbol->constant, symbol->type));
            case Symbol::Kind::Routine: return Postfix(CallOf(name, *symbol->routine));
            }
        }
        if (ScriptExprPtr outer = ParseOuterName(name))
            return Postfix(std::move(outer));
        if (!FWith.empty()) {
            // A name nothing else knows is a member of the innermost `with` object.
            const WithTarget &with = FWith.back();
            // Rebuilt from the saved target so that VariableNode can choose between the global
            // value and the slot as for a declared variable.
            Symbol holder;
            holder.slot = with.slot;
            holder.global = with.global;
            holder.type = Basic(ScriptType::Variant);
            ScriptExprPtr object = VariableNode(at, holder, with.level);
            // Read now because ParseArguments consumes the parenthesis.
            const bool call = Is(T::LeftParen);
            return Postfix(Member(at, std::move(object), name.text, ParseArguments(), call));
        }
        if (name.text == QLatin1String("EXCEPTION") && Is(T::Dot))
            return NewExceptionOf();
        if (const ScriptClass *scriptClass = FInput.host->Find(name.text);
            scriptClass && Is(T::Dot) && Next().text == QLatin1String("CREATE")) {
            // Steps over the dot and CREATE, both of which the condition has already seen.
            Advance();
            Advance();
            return Postfix(CreateObject(at, scriptClass, ParseArguments(), ClassType(name.text)));
        }
        if (FInput.host->Find(name.text) && Is(T::LeftParen)) {
            Advance();
            ScriptExprPtr value = ParseExpression();
            Expect(T::RightParen);
            // A cast such as `TSomeClass(Value)` adds no node and no check of its own. It only
            // changes the type known to the compiler, so that MemberOf can look members up in that
            // class.
            value->type = ClassType(name.text);
            return Postfix(std::move(value));
        }
        throw EScriptError(QStringLiteral("{Неизвестный идентификатор}: %s"), {name.spelling}, at);
    }

    // The host's and parents' globals, the named constants and the built-in routines.
    ScriptExprPtr ParseOuterName(const ScriptLexeme &name)
    {
        // Looks for the name in fixed order, and the first match wins: this script's globals, the
        // parents in the order given, constants, built-ins, host functions, then routines of
        // parent programs. Null means that none knows it, with nothing further consumed.
        if (const ScriptGlobals::Entry *entry = FindGlobal(*FInput.globals, name.text))
            return Global(name.position, entry->value, entry->type);
        for (const std::shared_ptr<ScriptGlobals> &parent : FInput.parents)
            if (const ScriptGlobals::Entry *entry = FindGlobal(*parent, name.text))
                return Global(name.position, entry->value, entry->type);
        if (const std::optional<ScriptValue> constant = ScriptFindConstant(name.text)) {
            const ScriptKind kind = constant->Kind();
            // Only Boolean and Integer constants get a fixed type; the rest count as Variant and
            // are not checked while compiling.
            const ScriptType type = kind == ScriptKind::Boolean ? ScriptType::Boolean
                                    : kind == ScriptKind::Integer ? ScriptType::Integer
                                                                  : ScriptType::Variant;
            return Constant(name.position, *constant, Basic(type));
        }
        if (const ScriptBuiltin *builtin = ScriptFindBuiltin(name.text))
            return BuiltinCall(name, *builtin);
        if (auto function = FInput.host->functions.constFind(name.text); function != FInput.host->functions.constEnd())
            return HostCall(name, *function);
        // The call points at a routine owned by the parent program, which this program keeps alive
        // through parentPrograms.
        for (const std::shared_ptr<const ScriptProgram> &parent : FProgram->parentPrograms)
            if (const ScriptRoutine *routine = parent->FindRoutine(name.text))
                return CallOf(name, *routine);
        return nullptr;
    }

    ScriptExprPtr NewExceptionOf()
    {
        const ScriptPosition at = Current().position;
        Expect(T::Dot);
        const ScriptLexeme &method = ExpectName();
        if (method.text != QLatin1String("CREATE"))
            throw EScriptError(QStringLiteral("{Неизвестный идентификатор}: %s"), {method.spelling}, method.position);
        Expect(T::LeftParen);
        // Exactly one argument is required.
        ScriptExprPtr message = ParseExpression();
        Expect(T::RightParen);
        ScriptExprPtr created = NewException(at, std::move(message));
        // This class name is what ParseRaise asks for.
        created->type = ClassType(QStringLiteral("EXCEPTION"));
        return created;
    }

    [[noreturn]] static void WrongCount(const ScriptLexeme &name)
    {
        throw EScriptError(QStringLiteral("{Неверное число параметров}: %s"), {name.spelling}, name.position);
    }

    // A call's arguments, checked against the routine's parameters.
    std::vector<ScriptExprPtr> ParseArgumentsChecked(const ScriptLexeme &name, int min, int max,
                                                      const std::function<bool(size_t)> &isVar,
                                                      const std::function<ScriptType(size_t)> &typeOf)
    {
        std::vector<ScriptExprPtr> args;
        // `F` and `F()` are the same call without arguments.
        if (Accept(T::LeftParen) && !Accept(T::RightParen)) {
            do {
                const ScriptLexeme &start = Current();
                ScriptExprPtr arg = ParseExpression();
                const size_t i = args.size();
                // isVar and typeOf may index the parameter list, so they are asked only within its
                // length. Surplus arguments are still parsed, and the count is reported below at
                // the routine's name.
                if (int(i) < max) {
                    // A `var` argument is written back to, so a constant or a computed value is
                    // refused.
                    if (isVar(i) && !arg->IsAssignable())
                        throw EScriptError(QStringLiteral("{Требуется переменная}: %s"), {start.spelling}, start.position);
                    if (!Assignable(typeOf(i), arg->Type()))
                        Incompatible(start.position);
                }
                args.push_back(std::move(arg));
            } while (Accept(T::Comma));
            Expect(T::RightParen);
        }
        if (int(args.size()) < min || int(args.size()) > max)
            WrongCount(name);
        return args;
    }

    ScriptExprPtr CallOf(const ScriptLexeme &name, const ScriptRoutine &r)
    {
        std::vector<ScriptExprPtr> args = ParseArgumentsChecked(
            name, r.requiredCount, int(r.params.size()),
            [&](size_t i) { return r.params[i].mode == ScriptParamMode::Var; },
            [&](size_t i) { return r.params[i].type->type; });
        // Passes how many levels out the routine was declared, which is r.level - 1. A level 1
        // routine calling itself gives 1 - 0 = 1, and the main block calling it gives 0.
        return CallRoutine(name.position, &r, FScope->level - (r.level - 1), std::move(args));
    }

    ScriptExprPtr BuiltinCall(const ScriptLexeme &name, const ScriptBuiltin &builtin)
    {
        // Bit i of varMask marks argument i as a variable: a mask of 5, binary 101, marks the
        // first and the third. Types are not restricted here beyond refusing None.
        std::vector<ScriptExprPtr> args = ParseArgumentsChecked(
            name, builtin.minArgs, builtin.maxArgs, [&](size_t i) { return (builtin.varMask >> i) & 1u; },
            [](size_t) { return ScriptType::Variant; });
        // The element type is known here, so the element's initial value is handed over as an
        // extra last argument. It is added after the count check and does not count against
        // maxArgs. Reading args.front() relies on minArgs being at least 1 for this routine.
        if (name.text == QLatin1String("SETLENGTH")) {
            const ScriptTypeInfo &target = *args.front()->type;
            if (target.type == ScriptType::Array && target.element)
                args.push_back(Constant(name.position, target.element->Initial(), target.element));
        }
        return CallBuiltin(name.position, &builtin, std::move(args));
    }

    ScriptExprPtr HostCall(const ScriptLexeme &name, const std::shared_ptr<const ScriptHostFunction> &function)
    {
        const ScriptSignature &signature = function->signature;
        // The number of arguments and the `var` ones are checked here, but declared parameter
        // types are not: every argument is matched against Variant.
        std::vector<ScriptExprPtr> args = ParseArgumentsChecked(
            name, signature.RequiredCount(), int(signature.params.size()),
            [&](size_t i) { return signature.params[i].mode == ScriptParamMode::Var; },
            [](size_t) { return ScriptType::Variant; });
        return CallHost(name.position, function, std::move(args));
    }

    // The member of the base's class when the compiler knows the class; the
    // member's class-typed result keeps chains known.
    ScriptExprPtr MemberOf(ScriptPosition at, ScriptExprPtr base, const ScriptLexeme &member)
    {
        // Must be read before ParseArguments takes the parenthesis.
        const bool call = Is(T::LeftParen);
        const ScriptMember *known = nullptr;
        // If the class or the member is not found, known stays null and the node is still built,
        // without a compile error here.
        if (base->Type() == ScriptType::Object)
            if (const ScriptClass *scriptClass = FInput.host->Find(base->type->className))
                known = scriptClass->FindMember(member.text);
        ScriptExprPtr expr = Member(at, std::move(base), member.text, ParseArguments(), call, known);
        // Host classes are looked up in upper case, while typeName is kept as registered. With the
        // class set, the next member in a chain such as `A.B.C` can be looked up too.
        if (known && FInput.host->Find(known->typeName.toUpper()))
            expr->type = ClassType(known->typeName.toUpper());
        return expr;
    }

    // Applies indices and members from left to right, each wrapping what came before: in
    // `A[1].B[2]` the last index works on member B.
    ScriptExprPtr Postfix(ScriptExprPtr expr)
    {
        for (;;) {
            const ScriptPosition at = Current().position;
            if (Is(T::LeftBracket)) {
                Advance();
                std::vector<ScriptExprPtr> indices;
                do
                    indices.push_back(ParseExpression());
                while (Accept(T::Comma));
                Expect(T::RightBracket);
                // Worked out before expr is moved into the new node.
                ScriptTypeRef type = ElementType(*expr->type, indices.size());
                expr = IndexOrProperty(at, std::move(expr), std::move(indices), std::move(type));
            } else if (Accept(T::Dot)) {
                const ScriptLexeme &member = ExpectName();
                expr = MemberOf(member.position, std::move(expr), member);
            } else {
                return expr;
            }
        }
    }

    static ScriptTypeRef ElementType(const ScriptTypeInfo &base, size_t count)
    {
        // One character of a string is again a String.
        if (base.type == ScriptType::String)
            return Basic(ScriptType::String);
        const ScriptTypeInfo *info = &base;
        size_t used = 0;
        while (used < count && info->type == ScriptType::Array && info->element) {
            // An open array has no bounds but still uses one index, hence at least 1. For
            // `array[1..2, 1..3] of Integer`, `[I, J]` uses one index per level and reaches
            // Integer, while `[I]` stops at the inner array.
            used += std::max<size_t>(1, info->bounds.size());
            if (used >= count)
                return info->element;
            info = info->element.get();
        }
        // Indexing something that is not a known array, or with more indices than it has levels,
        // is typed as Variant.
        return Basic(ScriptType::Variant);
    }

    const ScriptCompileInput &FInput;
    std::vector<ScriptLexeme> FLexemes;
    size_t FAt = 0;
    std::unique_ptr<ScriptProgram> FProgram;
    Scope FGlobalScope;
    Scope *FScope = nullptr;
    // Objects of the `with` statements around the current position, innermost last.
    std::vector<WithTarget> FWith;
    // The number of loops open around the current statement; 0 means that `break` and `continue`
    // are refused.
    int FLoops = 0;
    int FNesting = 0;
    ScriptRuntime FConstRuntime;
    // Holds nothing but the runtime, so only expressions that pass IsConstant, or are built from
    // such operands, may be evaluated in it. It points into this object, so a Compiler must not be
    // copied or moved.
    ScriptFrame FConstFrame{nullptr, nullptr, nullptr, &FConstRuntime};
};

} // namespace

// The compiler exists only for this call. The result is never null: every failure arrives as an
// exception.
std::unique_ptr<ScriptProgram> ScriptCompile(const ScriptCompileInput &input)
{
    return Compiler(input).Run();
}
