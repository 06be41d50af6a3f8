/*
 * Declares the compiler that turns Pascal script text into a Program, with a ScriptHost supplying
 * the host routines and classes a script may call. compile is the single public entry point and
 * reports its diagnostics as CompileMessage entries. Internally it is a recursive-descent parser
 * over a Lexer with one token of lookahead. Declaration, statement and expression parsers build
 * Stmt and Expr nodes straight away. Symbols live in one deque and are reached through a stack of
 * scopes, while Context and m_outer track which routine is being compiled.
 */
#pragma once

#include "platform/pascalscript/builtins.h"
#include "platform/pascalscript/compilemessage.h"
#include "platform/pascalscript/formatsettings.h"
#include "platform/pascalscript/lexer.h"
#include "platform/pascalscript/program.h"
#include "platform/pascalscript/runtime.h"
#include "platform/pascalscript/scripthost.h"

#include <QHash>
#include <QList>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

namespace qv::ps {

// Only pointers to BlockStmt appear here, so a forward declaration is enough for
// parseStatementList's return type.
class BlockStmt;

// Compiles script text into a Program in one pass: Pascal declares before use, so every name is
// resolved, every expression typed and every variable given its slot while the text is read. The
// first error stops the compilation.
class Compiler {
public:
    // Both host and program are stored as references, so they must outlive the compiler.
    Compiler(const ScriptHost &host, Program &program);
    ~Compiler();
    Compiler(const Compiler &) = delete;
    Compiler &operator=(const Compiler &) = delete;

    // The return value reports success; diagnostics are written into messages, which the caller
    // supplies.
    bool compile(const QString &source, QList<CompileMessage> &messages);

private:
    // Holds the source position and text of one error, so the message can point at the place where
    // it arose.
    struct CompileError {
        Pos pos;
        QString message;
    };

    struct Param {
        QString name;
        const ScriptType *type = nullptr;
        // These are Pascal's parameter-passing modes; a parameter with no modifier is passed by
        // value.
        enum class Mode : uint8_t { Value, Const, Var, Out } mode = Mode::Value;
    };

    struct Signature {
        std::vector<Param> params;
        const ScriptType *result = nullptr; // null: a procedure
    };

    struct Symbol {
        // Kind decides which of the field groups below carry meaning. For example, a Const uses
        // value and type, a Routine uses routine, sig and defined, and a Builtin uses entry or
        // special.
        enum class Kind : uint8_t { Var, Const, Type, Routine, HostRoutine, Builtin, Special };
        Kind kind = Kind::Var;
        QString name;
        const ScriptType *type = nullptr;
        // variables
        int level = 0;
        // A variable is located by the level of the routine that declared it and its slot within
        // that routine's storage; level 0 refers to the main block's globals.
        int slot = 0;
        bool byRef = false;
        bool readOnly = false;
        // constants
        Value value;
        // routines of the script
        RoutineInfo *routine = nullptr;
        Signature sig;
        bool defined = false;
        // host routines (the declaration is read when the script first uses the routine)
        const ScriptHost::Routine *host = nullptr;
        // Host signatures are read lazily, and sigRead records whether sig already holds the
        // parsed declaration for this routine.
        bool sigRead = false;
        // built-in routines
        const Builtins::Entry *entry = nullptr;
        Builtins::Special special = Builtins::Special::None;
    };

    struct Scope {
        // Lookups pass upper-cased names, which matches Pascal's case-insensitive identifiers. The
        // Symbol pointers refer into m_symbols.
        QHash<QString, Symbol *> names;
    };

    // The routine being compiled (the main block is level 0 and keeps its variables in globals).
    struct Context {
        RoutineInfo *info = nullptr;
        Symbol *symbol = nullptr;
        int level = 0;
    };

    // ---- tokens
    void next();
    const Token &peek();
    // Gives the line and column of the current token, the usual position to attach to a new node
    // or error.
    Pos here() const { return {m_tok.line, m_tok.column}; }
    bool accept(Tok kind);
    void expect(Tok kind);
    QString expectIdent();
    // Marked noreturn, so callers need no return value or cleanup after calling it.
    [[noreturn]] void fail(Pos pos, const QString &message) const;
    [[noreturn]] void failExpected(const QString &what) const;
    // Calls must be paired with leaveNesting around each recursive parse so that m_nesting matches
    // the current depth.
    void enterNesting();
    void leaveNesting() { --m_nesting; }

    // ---- scopes and symbols
    Symbol *newSymbol(Symbol::Kind kind, const QString &name);
    void declare(Symbol *s, Pos pos);
    Symbol *lookup(const QString &upper);
    Symbol *lookupBuiltin(const QString &upper);
    int allocateSlot(const ScriptType *type);
    Symbol *declareVariable(const QString &name, const ScriptType *type, Pos pos);
    Expr *variableExpr(const Symbol *s, Pos pos);
    void setupSystemScope();
    Expr *indexedProperty(Expr *object, const ScriptClass::Property *p, Expr *idx, Pos pos);

    // ---- declarations
    void parseProgram();
    void parseDeclarations();
    void parseUses();
    void parseConstSection();
    void parseTypeSection();
    void parseVarSection();
    void parseRoutine();
    void parseParamList(Signature &sig);
    // The optional name is passed on to the specific type parsers; an anonymous type such as an
    // inline array gets an empty name.
    const ScriptType *parseType(const QString &name = QString());
    const ScriptType *parseTypeName(); // a type identifier
    const ScriptType *parseEnum(const QString &name);
    const ScriptType *parseArray(const QString &name);
    const ScriptType *parseRecord(const QString &name);
    const ScriptType *parseSubrange(const QString &name);
    const ScriptType *ordinalRange(int64_t low, int64_t high, const ScriptType *base, const QString &name, Pos pos);
    Value parseConstValue(const ScriptType *type);
    bool sameSignature(const Signature &a, const Signature &b) const;
    const Signature &hostSignature(Symbol *s, Pos pos);
    const Signature &methodSignature(const ScriptClass::Method *m, Pos pos);
    const ScriptType *propertyType(const ScriptClass::Property *p, Pos pos);
    Signature readDeclaration(const QString &declaration, Pos pos, bool constructor);
    const ScriptType *typeForMeta(QMetaType type, Pos pos);

    // ---- statements
    Stmt *parseStatement();
    BlockStmt *parseStatementList(std::initializer_list<Tok> terminators);
    Stmt *parseCompound();
    Stmt *parseIf();
    Stmt *parseWhile();
    Stmt *parseRepeat();
    Stmt *parseFor();
    Stmt *parseCase();
    Stmt *parseTry();
    Stmt *parseRaise();
    Stmt *parseAssignmentOrCall();
    Stmt *makeAssignment(Expr *target, Expr *value, Pos pos);

    // ---- expressions
    Expr *parseExpression();
    Expr *parseSimpleExpression();
    Expr *parseTerm();
    Expr *parseFactor();
    Expr *parseDesignator();
    Expr *parseSelectors(Expr *e);
    Expr *parseSetConstructor(Pos pos);
    Expr *parseMember(Expr *object, Pos pos);
    Expr *parseTypeUse(const Symbol *s, Pos pos);
    Expr *parseCall(const Symbol *s, Pos pos);
    std::vector<Expr *> parseArguments(const Signature &sig, const QString &name, Pos pos);
    Expr *parseBuiltin(const Symbol *s, Pos pos);
    Expr *parseSpecial(Builtins::Special special, const QString &name, Pos pos);
    std::vector<Expr *> parseRawArguments(); // (a, b, ...) or nothing
    Expr *binary(Tok op, Expr *l, Expr *r, Pos pos);
    Expr *unary(Tok op, Expr *e, Pos pos);
    Expr *intBinary(Tok op, Expr *l, Expr *r, Pos pos);
    Expr *comparison(Tok op, Expr *l, Expr *r, Pos pos);
    Expr *concat(Expr *l, Expr *r, Pos pos);
    Expr *coerce(Expr *e, const ScriptType *target, Pos pos);
    Expr *castTo(const ScriptType *target, Expr *e, Pos pos);
    Expr *fold(Expr *e);
    Expr *constant(const ScriptType *type, Value v, Pos pos);
    Expr *toFloat(Expr *e);
    Expr *toStr(Expr *e);
    Expr *index(Expr *base, Expr *idx, Pos pos);
    Expr *inSet(Expr *l, Expr *r, Pos pos);
    Expr *setOp(Tok op, Expr *l, Expr *r, Pos pos);
    Signature entrySignature(const Builtins::Entry *entry) const;
    bool isScalar(const ScriptType *t) const;
    Expr *rvalue(Expr *e);
    bool sameType(const ScriptType *a, const ScriptType *b) const;
    bool varCompatible(const ScriptType *param, const ScriptType *arg) const;
    QString typeName(const ScriptType *t) const;
    int64_t constInt(Expr *e, Pos pos);

    const ScriptHost &m_host;
    Program &m_program;
    std::unique_ptr<Lexer> m_lexer;
    Token m_tok;
    // Together with m_haveAhead this forms a one-token lookahead buffer, which peek fills and next
    // consumes before reading from the lexer.
    Token m_ahead;
    bool m_haveAhead = false;
    // A deque keeps element addresses stable when items are appended, so Symbol pointers stored in
    // scopes, contexts and m_forwards stay valid as declarations are added.
    std::deque<Symbol> m_symbols;
    std::vector<Scope> m_scopes;
    // m_ctx is the routine currently being compiled, and m_outer holds the enclosing routines in
    // nesting order.
    Context m_ctx;
    std::vector<Context> m_outer; // the routines m_ctx is nested in
    int m_loopDepth = 0;
    int m_handlerDepth = 0;
    int m_nesting = 0;
    std::vector<Symbol *> m_forwards;
    // The key is an untyped pointer, so entries from different kinds of host members can share one
    // table.
    QHash<const void *, Signature> m_memberSignatures;
    QHash<const ScriptClass::Property *, const ScriptType *> m_propertyTypes;
    FormatSettings m_constFormat;
    Runtime m_constRuntime; // evaluates constant expressions
};

} // namespace qv::ps
