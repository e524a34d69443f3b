// The values of a program line: one operand (evaluateExpression) and bracketed expressions with
// binary operators (evaluateBracket). Everything is evaluated while the line is read, on the
// reader's variables; LVAR and NVAR read the controller's variables at that moment too.
//
// A bracket is evaluated by operator precedence with a stack of pending (left value, operator)
// pairs: before an operator is pushed, every pending one of the same or a higher precedence is
// applied, so all operators are left-associative (2^3^2 is 64) and at most one per precedence
// level is ever pending.
#include "control/controller.h"
#include "geometry/angles.h"
#include "program/cnc_program.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

bool nonzero(double v) {
    return v != 0;  // NaN counts as nonzero
}

struct Function {
    const char* name;
    double (*apply)(double);
};

// The functions of one operand (ATAN, LVAR and NVAR have their own rules).
const Function kFunctions[] = {
    {"ABS", [](double x) { return std::fabs(x); }},
    {"ROUND", [](double x) { return x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5); }},
    {"FIX", [](double x) { return std::floor(x); }},
    {"FUP", [](double x) { return std::ceil(x); }},
    {"SQRT", [](double x) { return x >= 0 ? std::sqrt(x) : 0.0; }},
    {"LN", [](double x) { return std::log(x); }},
    {"EXP", [](double x) { return std::exp(x); }},
    {"SIN", [](double x) { return std::sin(x * kRadiansPerDegree); }},
    {"COS", [](double x) { return std::cos(x * kRadiansPerDegree); }},
    {"TAN", [](double x) { return std::tan(x * kRadiansPerDegree); }},
    {"ASIN", [](double x) { return std::asin(std::fmax(-1.0, std::fmin(1.0, x))) * kDegreesPerRadian; }},
    {"ACOS", [](double x) { return std::acos(std::fmax(-1.0, std::fmin(1.0, x))) * kDegreesPerRadian; }},
    {"NOT", [](double x) { return nonzero(x) ? 0.0 : 1.0; }},
};

struct Constant {
    const char* name;
    double value;
};

const Constant kConstants[] = {{"TRUE", 1}, {"FALSE", 0}, {"PI", 3.141592653589793}, {"INF", DBL_MAX}};

enum class Op {
    Power,
    Multiply,
    Divide,
    Modulo,
    Add,
    Subtract,
    Equal,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    NotEqual,
    And,
    Xor,
    Or,
    End
};

struct Operator {
    const char* text;
    Op op;
    int precedence;
};

const Operator kOperators[] = {
    {"**", Op::Power, 5},        {"^", Op::Power, 5},     {"*", Op::Multiply, 4}, {"/", Op::Divide, 4},
    {"MOD", Op::Modulo, 4},      {"+", Op::Add, 3},       {"-", Op::Subtract, 3}, {"=", Op::Equal, 2},
    {"==", Op::Equal, 2},        {"<", Op::Less, 2},      {">", Op::Greater, 2},  {"<=", Op::LessEqual, 2},
    {">=", Op::GreaterEqual, 2}, {"<>", Op::NotEqual, 2}, {"AND", Op::And, 1},    {"XOR", Op::Xor, 1},
    {"OR", Op::Or, 1},           {"]", Op::End, 0},
};

const Operator* findOperator(const CncToken& token) {
    for (const Operator& o : kOperators) {
        if (strcmp(o.text, token.text) == 0) {
            return &o;
        }
    }
    return nullptr;
}

// l op r; false for a division by zero and a MOD that has no int result.
bool combine(double l, Op op, double r, double* result) {
    int il, ir;
    switch (op) {
        case Op::Power:
            *result = std::pow(l, r);
            return true;
        case Op::Multiply:
            *result = l * r;
            return true;
        case Op::Divide:
            if (r == 0) {
                return false;
            }
            *result = l / r;
            return true;
        case Op::Modulo:
            if (!cutToInt(l, &il) || !cutToInt(r, &ir) || ir == 0) {
                return false;
            }
            *result = ir == -1 ? 0 : il % ir;  // INT_MIN % -1 overflows
            return true;
        case Op::Add:
            *result = l + r;
            return true;
        case Op::Subtract:
            *result = l - r;
            return true;
        case Op::Equal:
            *result = l == r;
            return true;
        case Op::Less:
            *result = l < r;
            return true;
        case Op::Greater:
            *result = l > r;
            return true;
        case Op::LessEqual:
            *result = l <= r;
            return true;
        case Op::GreaterEqual:
            *result = l >= r;
            return true;
        case Op::NotEqual:
            *result = l != r;
            return true;
        case Op::And:
            *result = nonzero(l) && nonzero(r);
            return true;
        case Op::Xor:
            *result = nonzero(l) != nonzero(r);
            return true;
        case Op::Or:
            *result = nonzero(l) || nonzero(r);
            return true;
        case Op::End:
            break;
    }
    return false;
}

bool isSymbol(const CncToken& token, const char* text) {
    return token.kind == CncToken::kSymbol && strcmp(token.text, text) == 0;
}

// Variable n (0 to 15) of the controller: a logic variable, or a numeric one; 0 otherwise.
double controllerVariable(bool logic, double n) {
    if (!g_controller || !(n >= 0 && n < QorControl::kPlcFlags)) {
        return 0;
    }
    const int i = int(n);
    return logic ? double(g_controller->plcFlags[i].load()) : g_controller->numericRegisters[i].load();
}

// Takes a "/" at the cursor, passing over what the tokenizer passes over between tokens. Nothing else
// is read, so a comment after the argument is handled once, when its turn comes.
bool takeSlash(char** cursor) {
    char* s = *cursor;
    while (*s && *s != '\n' && !isalnum(static_cast<unsigned char>(*s)) &&
           !ispunct(static_cast<unsigned char>(*s))) {
        ++s;
    }
    if (*s != '/') {
        return false;
    }
    *cursor = s + 1;
    return true;
}

}  // namespace

bool cutToInt(double value, int* out) {
    if (!(value > double(INT_MIN) - 1 && value < double(INT_MAX) + 1)) {
        return false;
    }
    *out = int(value);
    return true;
}

bool CncProgram::evaluateExpression(char** cursor, double* value) {
    const CncToken* t = nextToken(cursor);
    if (!t) {
        return false;
    }
    if (t->kind == CncToken::kNumber) {
        *value = t->number;
        return true;
    }
    if (t->kind == CncToken::kSymbol) {
        double operand;
        if (isSymbol(*t, "#")) {
            if (!evaluateExpression(cursor, &operand) || !(operand >= 0 && operand <= kVariableCount - 1)) {
                return false;
            }
            *value = vars[int(operand)];
            return true;
        }
        if (isSymbol(*t, "+")) {
            return evaluateExpression(cursor, value);
        }
        if (isSymbol(*t, "-")) {
            if (!evaluateExpression(cursor, &operand)) {
                return false;
            }
            *value = -operand;
            return true;
        }
        return isSymbol(*t, "[") && evaluateBracket(cursor, value);
    }
    return evaluateFunction(cursor, value);
}

// A function word has been read into the token: its value, reading its operand where it takes one.
bool CncProgram::evaluateFunction(char** cursor, double* value) {
    char name[CncToken::kTextSize + 1];
    memcpy(name, token.text, sizeof name);
    for (const Constant& c : kConstants) {
        if (strcmp(name, c.name) == 0) {
            *value = c.value;
            return true;
        }
    }
    const Function* function = nullptr;
    for (const Function& f : kFunctions) {
        if (strcmp(name, f.name) == 0) {
            function = &f;
        }
    }
    const bool controllerVar = strcmp(name, "LVAR") == 0 || strcmp(name, "NVAR") == 0;
    if (!function && !controllerVar && strcmp(name, "ATAN") != 0) {
        return false;
    }
    double x;
    if (!evaluateExpression(cursor, &x)) {
        return false;
    }
    if (function) {
        *value = function->apply(x);
        return true;
    }
    if (controllerVar) {
        *value = controllerVariable(strcmp(name, "LVAR") == 0, x);
        return true;
    }
    // ATAN x / y is atan2(x, y); without "/" the token after x stays unread.
    if (!takeSlash(cursor)) {
        *value = std::atan(x) * kDegreesPerRadian;
        return true;
    }
    double y;
    if (!evaluateExpression(cursor, &y)) {
        return false;
    }
    *value = std::atan2(x, y) * kDegreesPerRadian;
    return true;
}

bool CncProgram::evaluateBracket(char** cursor, double* value) {
    struct Pending {
        double left;
        const Operator* op;
    };
    Pending pending[5];
    int depth = 0;
    double current;
    if (!evaluateExpression(cursor, &current)) {
        return false;
    }
    for (;;) {
        const CncToken* t = nextToken(cursor);
        if (!t || t->kind == CncToken::kNumber) {
            return false;
        }
        const Operator* op = findOperator(*t);
        if (!op) {
            return false;
        }
        while (depth > 0 && pending[depth - 1].op->precedence >= op->precedence) {
            --depth;
            if (!combine(pending[depth].left, pending[depth].op->op, current, &current)) {
                return false;
            }
        }
        if (op->op == Op::End) {
            *value = current;
            return true;
        }
        pending[depth++] = {current, op};
        double next;
        if (!evaluateExpression(cursor, &next)) {
            // A missing operand ends the expression with the value reached, the rest not applied.
            *value = current;
            return true;
        }
        current = next;
    }
}
