// The language, one small program per behaviour: what it prints, or the error it stops with.

#include "scripttest.h"

#include <gtest/gtest.h>

namespace {

// One program and the output it must print; the last expected line may instead name the error it
// stops with.
struct ProgramCase {
    const char *name;
    const char *source;
    const char *expected; // a last line "!Class@Line" matches an error of that class on that line
};

// Without an error line, the whole output must match. With a last line that starts with '!' and
// has no ':', everything before it must match exactly and only the part of the actual last line
// before the first ':' is compared, so "!EDivByZero@4" accepts "!EDivByZero@4: Деление на ноль".
// With a single expected line, lastBreak is -1 and left(0) is empty.
void check(const ProgramCase &c)
{
    const QString actual = scripttest::run(QString::fromUtf8(c.source));
    QString expected = QString::fromUtf8(c.expected);
    const qsizetype lastBreak = expected.lastIndexOf(u'\n');
    const QString lastLine = expected.mid(lastBreak + 1);
    if (lastLine.startsWith(u'!') && !lastLine.contains(u':')) {
        // only class and line of the error are fixed
        const qsizetype actualBreak = actual.lastIndexOf(u'\n');
        const QString actualLast = actual.mid(actualBreak + 1);
        // If the script printed nothing before the error, actualBreak is -1 and both sides compare
        // as empty; extra output lines would show up here.
        EXPECT_EQ(actual.left(actualBreak + 1), expected.left(lastBreak + 1)) << c.name << "\n" << qPrintable(actual);
        EXPECT_EQ(actualLast.section(u':', 0, 0), lastLine) << c.name << "\n" << qPrintable(actual);
        return;
    }
    EXPECT_EQ(actual, expected) << c.name;
}

// Worked through "break and continue": the for loop keeps the odd i up to 7, giving "1357"; the
// while loop stops at i = 4; in the repeat loop Continue at 5 goes on to the until check and runs
// the body again, and Break at 6 leaves. "for bounds are evaluated once" sets n to 10 inside the
// loop, but the loop still runs the 3 times fixed at the start.
const ProgramCase kStatements[] = {
    {"assignment and compound",
     "var a, b: Integer; begin a := 1; begin b := a + 1; a := b * 10 end; WriteLn(a, ' ', b) end.", "20 2"},
    {"if else chain", R"(var i: Integer;
begin
  for i := 1 to 3 do
    if i = 1 then WriteLn('one') else if i = 2 then WriteLn('two') else WriteLn('many');
end.)",
     "one\ntwo\nmany"},
    {"dangling else binds to the inner if", "begin if True then if False then WriteLn('a') else WriteLn('b'); end.",
     "b"},
    {"case with lists, ranges and else", R"(var i: Integer;
begin
  for i := 0 to 7 do
    case i of
      0: WriteLn('zero');
      1, 2: WriteLn('small');
      3..5: WriteLn('middle');
    else
      WriteLn('big ', i);
    end;
end.)",
     "zero\nsmall\nsmall\nmiddle\nmiddle\nmiddle\nbig 6\nbig 7"},
    {"case on characters", R"(var c: Char;
begin
  c := 'x';
  case c of 'a'..'m': WriteLn('first'); 'n'..'z': WriteLn('second'); end;
end.)",
     "second"},
    {"for to and downto",
     "var i: Integer; s: string; begin for i := 1 to 3 do s := s + IntToStr(i); for i := 3 downto 1 do s := s + "
     "IntToStr(i); WriteLn(s) end.",
     "123321"},
    {"for with empty range does not run",
     "var i, n: Integer; begin n := 0; for i := 5 to 1 do n := n + 1; WriteLn(n) end.", "0"},
    {"for bounds are evaluated once",
     "var i, n, k: Integer; begin n := 3; k := 0; for i := 1 to n do begin n := 10; k := k + 1 end; WriteLn(k) end.",
     "3"},
    {"while", "var i: Integer; begin i := 1; while i < 100 do i := i * 2; WriteLn(i) end.", "128"},
    {"repeat until", "var i: Integer; begin i := 0; repeat i := i + 3 until i > 10; WriteLn(i) end.", "12"},
    {"break and continue", R"(var i: Integer; s: string;
begin
  for i := 1 to 10 do begin
    if i mod 2 = 0 then Continue;
    if i > 7 then Break;
    s := s + IntToStr(i);
  end;
  i := 0;
  while True do begin Inc(i); if i = 4 then Break; end;
  repeat Inc(i); if i < 6 then Continue; Break; until False;
  WriteLn(s, ' ', i);
end.)",
     "1357 6"},
    {"break leaves only the inner loop", R"(var i, j, n: Integer;
begin
  n := 0;
  for i := 1 to 3 do
    for j := 1 to 3 do begin
      if j = 2 then Break;
      n := n + 1;
    end;
  WriteLn(n);
end.)",
     "3"},
    {"exit leaves the routine", R"(function Find(n: Integer): Integer;
var i: Integer;
begin
  Result := -1;
  for i := 1 to 100 do
    if i * i >= n then begin Result := i; Exit; end;
end;
procedure Say(b: Boolean); begin if b then Exit; WriteLn('said'); end;
begin WriteLn(Find(50)); Say(True); Say(False); end.)",
     "8\nsaid"},
    {"exit in the main block ends the script", "begin WriteLn('a'); Exit; WriteLn('b'); end.", "a"},
    {"empty statements", "begin ; ; if True then else ; begin end; WriteLn('ok'); end.", "ok"},
    {"procedure calls with and without parentheses", R"(procedure Hello; begin WriteLn('hello'); end;
function Two: Integer; begin Result := 2; end;
begin Hello; Hello(); WriteLn(Two + Two()); end.)",
     "hello\nhello\n4"},
    {"function result through its name",
     "function F(x: Integer): Integer; begin F := x * 2; end; begin WriteLn(F(21)) end.", "42"},
    {"a function called as a statement",
     "function F: Integer; begin WriteLn('called'); Result := 1; end; begin F; end.", "called"},
};

// Fib(20) is 6765. In the nested case the total is 10 + 1 + 2 + 3 = 16 and Count, two levels down,
// updates calls three times. The out parameter case prints "7 new" rather than "7 oldnew": an out
// string starts empty inside the routine. The last case only needs stdcall to be accepted and
// ignored.
const ProgramCase kRoutines[] = {
    {"recursion",
     "function Fib(n: Integer): Integer; begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2); end; "
     "begin WriteLn(Fib(20)) end.",
     "6765"},
    {"var parameters",
     "procedure Swap(var a, b: string); var t: string; begin t := a; a := b; b := t; end; var x, y: string; begin x := "
     "'x'; y := 'y'; Swap(x, y); WriteLn(x, y) end.",
     "yx"},
    {"var parameter bound to an array element and a record field", R"(type TR = record n: Integer; end;
var a: array[1..3] of Integer; r: TR;
procedure Bump(var v: Integer); begin v := v + 10; end;
begin a[2] := 1; Bump(a[2]); Bump(r.n); WriteLn(a[2], ' ', r.n) end.)",
     "11 10"},
    {"value parameters are copies",
     "procedure P(s: string; n: Integer); begin s := 'changed'; n := 0; end; var s: string; n: Integer; begin s := "
     "'kept'; n := 5; P(s, n); WriteLn(s, n) end.",
     "kept5"},
    {"out parameters",
     "procedure Get(out a: Integer; out s: string); begin a := 7; s := s + 'new'; end; var x: Integer; t: string; "
     "begin t := 'old'; Get(x, t); WriteLn(x, ' ', t) end.",
     "7 new"},
    {"nested routines with var parameters and outer variables", R"(procedure Outer(var total: Integer);
var calls: Integer;
  procedure Add(n: Integer);
    procedure Count; begin calls := calls + 1; end;
  begin total := total + n; Count; end;
begin
  calls := 0;
  Add(1); Add(2); Add(3);
  WriteLn(calls);
end;
var t: Integer;
begin t := 10; Outer(t); WriteLn(t); end.)",
     "3\n16"},
    {"nested function recursion sees its own frame", R"(function Sum(n: Integer): Integer;
  function Go(k: Integer): Integer; begin if k = 0 then Result := 0 else Result := k + Go(k - 1); end;
begin Result := Go(n); end;
begin WriteLn(Sum(10)) end.)",
     "55"},
    {"forward declarations", R"(function IsOdd(n: Integer): Boolean; forward;
function IsEven(n: Integer): Boolean; begin if n = 0 then Result := True else Result := IsOdd(n - 1); end;
function IsOdd(n: Integer): Boolean; begin if n = 0 then Result := False else Result := IsEven(n - 1); end;
begin WriteLn(IsEven(10), ' ', IsOdd(7)) end.)",
     "TRUE TRUE"},
    {"result of a nested function assigned through the outer name", R"(function Outer: Integer;
  procedure SetIt; begin Outer := 99; end;
begin SetIt; end;
begin WriteLn(Outer) end.)",
     "99"},
    {"calling conventions are accepted", "procedure P; stdcall; begin WriteLn('p') end; begin P end.", "p"},
};

// div and mod truncate toward zero, and the sign of mod follows the dividend: -7 div 2 = -3, -7
// mod 3 = -1, 7 mod -3 = 1. shr works on 32 bits, so -1 shr 28 = 15, and 1 shl 31 lands on
// -2147483648. * and mod share a level, so 2 * 3 mod 4 = 6 mod 4 = 2. In the short-circuit case
// only the third Hit runs, so n ends at 1.
const ProgramCase kOperators[] = {
    {"precedence of arithmetic",
     "begin WriteLn(2 + 3 * 4, ' ', (2 + 3) * 4, ' ', 10 - 4 - 3, ' ', 2 * 3 mod 4, ' ', -2 * 3, ' ', 7 - -2) end.",
     "14 20 3 2 -6 9"},
    {"div and mod truncate toward zero",
     "begin WriteLn(7 div 2, ' ', -7 div 2, ' ', 7 mod 3, ' ', -7 mod 3, ' ', 7 mod -3) end.", "3 -3 1 -1 1"},
    {"real division", "begin WriteLn(7 / 2, ' ', 1 / 4 + 1, ' ', 2 * 1.5) end.", "3.5 1.25 3"},
    {"shifts", "begin WriteLn(1 shl 4, ' ', 256 shr 4, ' ', -1 shr 28, ' ', 1 shl 31) end.", "16 16 15 -2147483648"},
    {"bitwise and, or, xor, not",
     "begin WriteLn(12 and 10, ' ', 12 or 10, ' ', 12 xor 10, ' ', not 0, ' ', not 5) end.", "8 14 6 -1 -6"},
    {"logical operators and their precedence",
     "begin WriteLn((1 < 2) and (3 > 2), ' ', not True or True, ' ', True xor True, ' ', not (1 = 1)) end.",
     "TRUE TRUE FALSE FALSE"},
    {"relational operators bind looser than and",
     "var a, b: Integer; begin a := 1; b := 2; WriteLn((a < b) = True, ' ', a + 1 = b) end.", "TRUE TRUE"},
    {"short-circuit evaluation", R"(var n: Integer;
function Hit: Boolean; begin n := n + 1; Result := True; end;
begin
  n := 0;
  if False and Hit then WriteLn('no');
  if True or Hit then WriteLn('yes');
  if True and Hit then WriteLn('hit');
  WriteLn(n);
end.)",
     "yes\nhit\n1"},
    {"Integer overflow wraps", "var i: Integer; begin i := 2147483647; i := i + 1; WriteLn(i) end.", "-2147483648"},
    {"Int64 arithmetic", "var a: Int64; begin a := 2147483647; a := a * 4; WriteLn(a, ' ', $7FFFFFFFFFFFFFFF) end.",
     "8589934588 9223372036854775807"},
    {"narrow integer types wrap on store",
     "var b: Byte; w: Word; s: ShortInt; begin b := 255; Inc(b); w := 0; Dec(w); s := 127; s := s + 1; WriteLn(b, ' ', "
     "w, ' ', s) end.",
     "0 65535 -128"},
    {"mixed integer and real arithmetic",
     "var i: Integer; d: Double; begin i := 3; d := i + 0.5; WriteLn(d, ' ', i * 2.0, ' ', i / i) end.", "3.5 6 1"},
    {"comparisons of numbers, strings, chars, booleans",
     "begin WriteLn(1 < 2.5, ' ', 'abc' < 'abd', ' ', 'b' > 'a', ' ', 'a' = 'a', ' ', 'ab' <> 'a', ' ', False < True, "
     "' ', 3 >= 3) end.",
     "TRUE TRUE TRUE TRUE TRUE TRUE TRUE"},
    {"string comparison is case-sensitive", "begin WriteLn('a' = 'A', ' ', 'B' < 'a') end.", "FALSE TRUE"},
    {"unary minus and plus", "var x: Double; i: Integer; begin x := 2.5; i := 4; WriteLn(-x, ' ', +i, ' ', -(-i)) end.",
     "-2.5 4 4"},
    {"division by zero", "var i: Integer;\nbegin\n  i := 0;\n  WriteLn(10 div i);\nend.", "!EDivByZero@4"},
    {"mod by zero", "var i: Integer;\nbegin\n  WriteLn(10 mod i);\nend.", "!EDivByZero@3"},
    {"real division by zero", "var d: Double;\nbegin\n  WriteLn(1 / d);\nend.", "!EZeroDivide@3"},
    {"constant expressions are folded, errors too", "const X = 10 div 0; begin end.", "compile 1:14: Деление на ноль"},
};

// 'Привет, мир' has Length 11 because characters are counted, not bytes. 'it''s'#13#10'x' is i, t,
// quote, s, CR, LF, x: 7 characters. Byte(300) keeps the low byte, 300 - 256 = 44. Currency prints
// four decimals, so 1.23456 shows as 1.2346, and a Single 0.1 is not equal to the Double 0.1.
const ProgramCase kTypes[] = {
    {"integer types and their ranges",
     "begin WriteLn(High(Integer), ' ', Low(Integer), ' ', High(Byte), ' ', High(Word), ' ', High(Cardinal), ' ', "
     "Low(ShortInt), ' ', High(SmallInt)) end.",
     "2147483647 -2147483648 255 65535 4294967295 -128 32767"},
    {"Int64 bounds", "begin WriteLn(High(Int64), ' ', Low(Int64)) end.", "9223372036854775807 -9223372036854775808"},
    {"booleans", "var b: Boolean; begin WriteLn(b); b := not b; WriteLn(b, ' ', Ord(b), ' ', Ord(False)) end.",
     "FALSE\nTRUE 1 0"},
    {"characters",
     "var c: Char; begin c := 'A'; Inc(c); WriteLn(c, ' ', Ord(c), ' ', Chr(97), ' ', Succ('y'), Pred('b'), ' ', "
     "#72#105, ' ', c + c) end.",
     "B 66 a za Hi BB"},
    {"strings and Russian text",
     "var s: string; begin s := 'Привет'; s := s + ', ' + 'мир'; WriteLn(s, ' ', Length(s), ' ', s[1]) end.",
     "Привет, мир 11 П"},
    {"string literals with quotes and character codes",
     "var s: string; begin s := 'it''s'#13#10'x'; WriteLn(Length(s), ' ', Copy(s, 1, 4)) end.", "7 it's"},
    {"writing a character of a string",
     "var s, t: string; begin s := 'abc'; t := s; s[2] := 'X'; WriteLn(s, ' ', t) end.", "aXc abc"},
    {"string index out of range", "var s: string;\nbegin\n  s := 'abc';\n  WriteLn(s[4]);\nend.", "!ERangeError@4"},
    {"WideString, AnsiString, ShortString are strings",
     "var a: AnsiString; w: WideString; s: string[20]; begin a := 'a'; w := 'w'; s := a + w; WriteLn(s) end.", "aw"},
    {"floating types",
     "var d: Double; e: Extended; r: Real; s: Single; c: Currency; begin d := 1.5; e := d * 2; r := e + 1; s := 0.1; c "
     ":= 1.23456; WriteLn(d, ' ', e, ' ', r, ' ', c, ' ', s = 0.1) end.",
     "1.5 3 4 1.2346 FALSE"},
    {"TDateTime is a Double", "var t: TDateTime; begin t := 1.5; t := t + 1; WriteLn(t) end.", "2.5"},
    {"enumerations", R"(type TColor = (clRed, clGreen, clBlue);
var c: TColor;
begin
  c := clGreen;
  WriteLn(Ord(c), ' ', Ord(Succ(c)), ' ', c < clBlue, ' ', Ord(High(TColor)), ' ', Ord(Low(c)));
  for c := clRed to clBlue do WriteLn(Ord(c));
  case c of clRed: WriteLn('red'); clBlue: WriteLn('blue'); end;
end.)",
     "1 2 TRUE 2 0\n0\n1\n2\nblue"},
    {"subranges",
     "type TDigit = 0..9; TLower = 'a'..'z'; var d: TDigit; l: TLower; begin d := 7; l := 'q'; WriteLn(d, l, ' ', "
     "High(TDigit), High(TLower)) end.",
     "7q 9z"},
    {"sets of enumerations", R"(type TDay = (Mon, Tue, Wed, Thu, Fri, Sat, Sun); TDays = set of TDay;
var work, weekend, all: TDays;
begin
  work := [Mon..Fri];
  weekend := [Sat, Sun];
  all := work + weekend;
  WriteLn(Wed in work, ' ', Sat in work, ' ', Sun in all, ' ', [Mon] <= work, ' ', work * weekend = [], ' ', all - weekend = work, ' ', work >= [Tue, Thu]);
end.)",
     "TRUE FALSE TRUE TRUE TRUE TRUE TRUE"},
    {"sets of characters and numbers", R"(var c: Char; n: Integer; s: string;
begin
  for c := 'a' to 'f' do if c in ['a', 'c'..'d'] then s := s + c;
  n := 5;
  WriteLn(s, ' ', n in [1, 3, 5], ' ', 300 in [1..10]);
end.)",
     "acd TRUE FALSE"},
    {"records are values", R"(type TPoint = record X, Y: Integer; end;
  TLine = record A, B: TPoint; Name: string; end;
var p, q: TPoint; l: TLine;
begin
  p.X := 1; p.Y := 2;
  q := p; q.X := 10;
  l.A := p; l.B := q; l.Name := 'line';
  l.B.Y := 20;
  WriteLn(p.X, ' ', q.X, ' ', l.A.X, ' ', l.B.X, ' ', l.B.Y, ' ', q.Y, ' ', l.Name);
end.)",
     "1 10 1 10 20 2 line"},
    {"static arrays", R"(var a: array[1..5] of Integer; m: array[0..2, 0..2] of Integer; i, j, s: Integer;
begin
  for i := 1 to 5 do a[i] := i * i;
  for i := 0 to 2 do for j := 0 to 2 do m[i, j] := i * 3 + j;
  s := 0; for i := Low(a) to High(a) do s := s + a[i];
  WriteLn(s, ' ', m[2][1], ' ', m[1, 2], ' ', Length(a));
end.)",
     "55 7 5 5"},
    {"static arrays are values",
     "type TA = array[0..1] of string; var a, b: TA; begin a[0] := 'x'; b := a; b[0] := 'y'; WriteLn(a[0], b[0]) end.",
     "xy"},
    {"arrays indexed by enumerations and characters",
     R"(type TColor = (Red, Green); var names: array[TColor] of string; counts: array['a'..'c'] of Integer;
begin names[Green] := 'green'; counts['b'] := 2; WriteLn(names[Green], counts['b'], counts['a']) end.)",
     "green20"},
    {"static array index out of range",
     "var a: array[1..3] of Integer; i: Integer;\nbegin\n  i := 4;\n  a[i] := 1;\nend.", "!ERangeError@4"},
    {"dynamic arrays", R"(var a, b: array of Integer; i: Integer;
begin
  WriteLn(Length(a), ' ', High(a));
  SetLength(a, 3);
  for i := 0 to High(a) do a[i] := i + 1;
  b := a;
  b[0] := 100;
  WriteLn(a[0], ' ', Length(b));
  SetLength(b, 5);
  b[1] := 200;
  WriteLn(a[1], ' ', b[1], ' ', b[4], ' ', Length(b));
  b := Copy(a, 1, 2);
  WriteLn(Length(b), ' ', b[0]);
  SetLength(a, 0);
  WriteLn(Length(a), ' ', a = nil);
end.)",
     "0 -1\n100 3\n2 200 0 5\n2 2\n0 TRUE"},
    {"dynamic array of records", R"(type TItem = record Name: string; Qty: Integer; end;
var items: array of TItem; i, total: Integer;
begin
  SetLength(items, 3);
  for i := 0 to 2 do begin items[i].Name := 'n' + IntToStr(i); items[i].Qty := i * 10; end;
  total := 0;
  for i := 0 to High(items) do total := total + items[i].Qty;
  WriteLn(items[2].Name, ' ', total);
end.)",
     "n2 30"},
    {"dynamic array index out of range", "var a: array of Integer;\nbegin\n  SetLength(a, 2);\n  a[2] := 1;\nend.",
     "!ERangeError@4"},
    {"typecasts between ordinals",
     "type TE = (A, B, C); var e: TE; begin e := TE(2); WriteLn(Ord(e), ' ', Integer('A'), ' ', Char(66), ' ', "
     "Byte(300), ' ', Boolean(1)) end.",
     "2 65 B 44 TRUE"},
    {"constants", R"(const N = 10; Name = 'abc' + 'def'; Half = N / 4; Flags = [1, 3]; Big = N * 100;
  Primes: array[0..3] of Integer = (2, 3, 5, 7);
begin WriteLn(N, ' ', Name, ' ', Half, ' ', 3 in Flags, ' ', Big, ' ', Primes[2]) end.)",
     "10 abcdef 2.5 TRUE 1000 5"},
    {"initialised global variables", "var n: Integer = 5; s: string = 'x'; begin n := n + 1; WriteLn(n, s) end.", "6x"},
    {"hexadecimal literals", "begin WriteLn($FF, ' ', $10 + 1) end.", "255 17"},
    {"nil",
     "var e: Exception; begin WriteLn(e = nil); e := Exception.Create('x'); WriteLn(e <> nil, ' ', e.Message) end.",
     "TRUE\nTRUE x"},
};

// Converting a Variant to Integer rounds half to even: 2.5 gives 2 and 3.5 gives 4. True becomes
// -1 as an Integer and 'True' as a string. '10' + 5 adds as numbers to 15 while '10' + 'x'
// concatenates. Null compares below any number, so v < 1 is TRUE and v > 1 FALSE, while Unassigned
// equals both 0 and ''.
const ProgramCase kVariants[] = {
    {"arithmetic on Variants",
     "var v: Variant; begin v := 5; v := v + 1; WriteLn(v, ' ', v * 2.5, ' ', v div 4, ' ', v / 4) end.", "6 15 1 1.5"},
    {"strings with numbers are read as numbers",
     "var v, w: Variant; begin v := '10'; w := 5; WriteLn(v + w, ' ', v + 'x', ' ', v > 9) end.", "15 10x TRUE"},
    {"Null spreads through arithmetic",
     "var v: Variant; begin v := Null; v := v + 1; WriteLn(VarIsNull(v), ' ', VarIsNull(v * 2), ' ', VarToStr(v) = '') "
     "end.",
     "TRUE TRUE TRUE"},
    {"Null in comparisons",
     "var v: Variant; begin v := Null; WriteLn(v = Null, ' ', v = 1, ' ', v <> 1, ' ', v < 1, ' ', v > 1, ' ', v <= "
     "Null) end.",
     "TRUE FALSE TRUE TRUE FALSE TRUE"},
    {"Unassigned acts as zero and empty string",
     "var u: Variant; begin WriteLn(u = 0, ' ', u = '', ' ', VarIsNull(u), ' ', u + 2, ' ', VarToStr(u) = '') end.",
     "TRUE TRUE FALSE 2 TRUE"},
    {"Variant to typed values", R"(var v: Variant; i: Integer; s: string; d: Double; b: Boolean;
begin
  v := 2.5; i := v; WriteLn(i);
  v := 3.5; i := v; WriteLn(i);
  v := '42'; i := v; WriteLn(i);
  v := True; i := v; s := v; WriteLn(i, ' ', s);
  v := 7; s := v; d := v; b := v; WriteLn(s, ' ', d, ' ', b);
  v := 'true'; b := v; WriteLn(b);
end.)",
     "2\n4\n42\n-1 True\n7 7 TRUE\nTRUE"},
    {"typed values into Variants",
     "var v: Variant; c: Char; begin c := 'z'; v := c; WriteLn(v + 'q'); v := 1.25; WriteLn(v); v := False; WriteLn(v) "
     "end.",
     "zq\n1.25\nFALSE"},
    {"Null cannot become an Integer", "var v: Variant; i: Integer;\nbegin\n  v := Null;\n  i := v;\nend.",
     "!EVariantTypeCastError@4"},
    {"a string that is no number", "var v: Variant; i: Integer;\nbegin\n  v := 'abc';\n  i := v + 1;\nend.",
     "!EVariantTypeCastError@4"},
    {"VarToStr",
     "var v: Variant; begin v := 3.5; WriteLn(VarToStr(v), '|', VarToStr(Null), '|', VarToStr(Unassigned), '|', "
     "VarToStr('s')) end.",
     "3.5|||s"},
    {"Variant logic",
     "var a, b: Variant; begin a := True; b := False; WriteLn(a and b, ' ', a or b, ' ', not a, ' ', 6 and a) end.",
     "FALSE TRUE FALSE TRUE"},
    {"Variant as a condition",
     "var v: Variant; begin v := 1; if v then WriteLn('yes'); v := 'False'; if not v then WriteLn('no') end.",
     "yes\nno"},
    {"Variant parameter and result",
     "function Twice(v: Variant): Variant; begin Result := v + v; end; begin WriteLn(Twice(2), ' ', Twice('ab')) end.",
     "4 abab"},
};

// Copy with a start below 1 begins at 1, and past the end gives ''. Pos of '' is 0. Delete(s, 2,
// 3) on 'abcdef' leaves 'aef', and Insert past the end appends. UpperCase leaves Cyrillic letters
// alone. FloatToStr keeps 15 significant digits and changes to exponent form below 0.0001, so
// 0.00001 prints as 1E-5.
const ProgramCase kRoutinesLibrary[] = {
    {"string routines", R"(var s: string;
begin
  WriteLn(Length('abc'), ' ', Copy('abcdef', 2, 3), '|', Copy('abc', 3, 10), '|', Copy('abc', 5, 1), '|', Copy('abc', 0, 2), '|');
  WriteLn(Pos('cd', 'abcdcd'), ' ', Pos('x', 'abc'), ' ', Pos('', 'abc'));
  s := 'abcdef'; Delete(s, 2, 3); WriteLn(s);
  s := 'abcdef'; Delete(s, 5, 100); WriteLn(s);
  s := 'abc'; Insert('XY', s, 2); WriteLn(s);
  s := 'abc'; Insert('Z', s, 10); WriteLn(s);
  WriteLn(UpperCase('abc Привет'), ' ', LowerCase('ABC'));
  WriteLn('[', Trim('  a b '#9), '][', TrimLeft('  a '), '][', TrimRight('  a '), ']');
  WriteLn(QuotedStr('it''s'));
  s := 'ab'; SetLength(s, 4); WriteLn(Length(s)); SetLength(s, 1); WriteLn(s);
end.)",
     "3 bcd|c||ab|\n3 0 0\naef\nabcd\naXYbc\nabcZ\nABC Привет abc\n[a b][a ][  a]\n'it''s'\n4\na"},
    {"number conversions", R"(begin
  WriteLn(IntToStr(-42), ' ', StrToInt(' 17'), ' ', StrToInt('$FF'), ' ', StrToInt('-5'), ' ', StrToIntDef('x', 7), ' ', StrToIntDef('12', 7));
  WriteLn(FloatToStr(0.1), ' ', FloatToStr(1 / 3), ' ', FloatToStr(1e20), ' ', FloatToStr(-2.5), ' ', FloatToStr(100));
  WriteLn(FloatToStr(0.0001), ' ', FloatToStr(0.00001), ' ', FloatToStr(123456789012345678), ' ', FloatToStr(1.5e-7));
  WriteLn(StrToFloat('1.5') * 2, ' ', StrToFloat(' -2.5e2 '));
end.)",
     "-42 17 255 -5 7 12\n0.1 0.333333333333333 1E20 -2.5 100\n0.0001 1E-5 1.23456789012346E17 1.5E-7\n3 -250"},
    {"StrToInt of a non-number", "begin\n  WriteLn(StrToInt('12a'));\nend.", "!EConvertError@2"},
    {"StrToInt out of the Integer range", "begin\n  WriteLn(StrToInt('3000000000'));\nend.", "!EConvertError@2"},
    {"StrToFloat of a non-number", "begin\n  WriteLn(StrToFloat('1,5'));\nend.", "!EConvertError@2"},
    {"rounding",
     "begin WriteLn(Round(0.5), Round(1.5), Round(2.5), ' ', Round(-2.5), ' ', Round(2.6), ' ', Trunc(2.9), ' ', "
     "Trunc(-2.9), ' ', Frac(2.75), ' ', Int(-2.5)) end.",
     "022 -2 3 2 -2 0.75 -2"},
    {"Abs, Sqrt", "begin WriteLn(Abs(-3), ' ', Abs(2.5), ' ', Abs(-2.5), ' ', Sqrt(16), ' ', Sqrt(2) > 1.41) end.",
     "3 2.5 2.5 4 TRUE"},
    {"Inc, Dec, Succ, Pred, Ord, Chr",
     "var i: Integer; c: Char; begin i := 10; Inc(i); Inc(i, 5); Dec(i, 2); Dec(i); c := 'a'; Inc(c, 2); WriteLn(i, ' "
     "', c, ' ', Succ(5), Pred(5), ' ', Ord('0'), Chr(48)) end.",
     "13 c 64 480"},
    {"High and Low",
     "var a: array[2..4] of Byte; d: array of string; begin SetLength(d, 3); WriteLn(Low(a), High(a), ' ', Low(d), "
     "High(d), ' ', High(Char) = #65535, ' ', Low(Boolean)) end.",
     "24 02 TRUE FALSE"},
    {"Random",
     "var i, r: Integer; ok: Boolean; begin ok := True; for i := 1 to 200 do begin r := Random(10); ok := ok and (r >= "
     "0) and (r < 10) and (Random < 1); end; WriteLn(ok) end.",
     "TRUE"},
    {"Format", R"(begin
  WriteLn(Format('%d|%5d|%-5d|%.3d|%x|%s|%.2f|%%', [42, 42, 42, 7, 255, 'ab', 3.14159]));
  WriteLn(Format('%s has %d items (%.1f%%)', ['list', 3, 12.5]));
  WriteLn(Format('%1:s %0:s %s', ['a', 'b']), Format('|%8.3f|%e|%n', [2.5, 1234.5, 1234567.891]));
  WriteLn(Format('%*d|%-*s|', [4, 7, 3, 'x']));
end.)",
     "42|   42|42   |007|FF|ab|3.14|%\nlist has 3 items (12.5%)\nb a b|   2.500|1.23450000000000E+003|1 234 567.89\n   "
     "7|x  |"},
    {"Format with a mismatched argument", "begin\n  WriteLn(Format('%d', ['x']));\nend.", "!EConvertError@2"},
    {"dates", R"(var d: TDateTime; y, m, dd: Word;
begin
  d := EncodeDate(2024, 2, 29);
  DecodeDate(d, y, m, dd);
  WriteLn(y, ' ', m, ' ', dd, ' ', d);
  WriteLn(DateToStr(EncodeDate(2024, 1, 5)), ' ', TimeToStr(0.75), ' ', TimeToStr(EncodeDate(2000, 1, 1) + 0.5));
  WriteLn(FormatDateTime('yyyy-mm-dd hh:nn:ss', EncodeDate(2024, 3, 1) + 0.5 + 1 / 86400));
  WriteLn(FormatDateTime('d.m.yy h:n', EncodeDate(2009, 7, 3) + 0.25), ' ', FormatDateTime('"year" yyyy', EncodeDate(1999, 1, 1)));
  WriteLn(FormatDateTime('hh:mm', 0.5 + 5 / 1440), ' ', FormatDateTime('dd/mm/yyyy', EncodeDate(2020, 12, 31)));
  WriteLn(EncodeDate(1899, 12, 30), ' ', EncodeDate(1900, 1, 1));
end.)",
     "2024 2 29 45351\n05.01.2024 18:00:00 12:00:00\n2024-03-01 12:00:01\n3.7.09 6:0 year 1999\n12:05 31.12.2020\n0 2"},
    {"an invalid date", "begin\n  WriteLn(EncodeDate(2023, 2, 29));\nend.", "!EConvertError@2"},
    {"the clock",
     "var n: TDateTime; begin n := Now; WriteLn(Date <= n, ' ', Frac(Date) = 0, ' ', Time < 1, ' ', n > "
     "EncodeDate(2020, 1, 1)) end.",
     "TRUE TRUE TRUE TRUE"},
};

// In "handlers are chosen by class", i = 2 computes 2 div 0, which the EDivByZero handler takes,
// and the first handler that matches the class wins. In "exceptions in loops with finally",
// finally runs on each of the five passes, including the raises at 2 and 4 and the Break at 5, so
// n ends at 5.
const ProgramCase kExceptions[] = {
    {"raise and handle",
     "begin try raise Exception.Create('boom'); WriteLn('not here'); except on E: Exception do WriteLn('caught ', "
     "E.Message); end; end.",
     "caught boom"},
    {"a plain except block",
     "begin try raise Exception.Create('x'); except WriteLn('handled'); end; WriteLn('after') end.", "handled\nafter"},
    {"handlers are chosen by class", R"(var i: Integer;
begin
  for i := 1 to 3 do
    try
      case i of
        1: StrToInt('x');
        2: i := i div (i - 2);
        3: raise Exception.Create('plain');
      end;
    except
      on E: EConvertError do WriteLn('convert: ', E.Message);
      on E: EDivByZero do WriteLn('div');
      on Exception do WriteLn('other');
    end;
end.)",
     "convert: 'x' не является целым числом\ndiv\nother"},
    {"else of the handlers",
     "begin try raise ERangeError.Create('r'); except on EConvertError do WriteLn('c'); else WriteLn('else'); end; "
     "end.",
     "else"},
    {"unhandled classes go on",
     "begin\n  try\n    raise ERangeError.Create('r');\n  except\n    on EConvertError do WriteLn('c');\n  end;\nend.",
     "!ERangeError@3: r"},
    {"re-raise keeps the exception",
     "begin\n  try\n    try raise EConvertError.Create('inner'); except on E: Exception do begin WriteLn('log'); "
     "raise; end; end;\n  except on E: EConvertError do WriteLn('outer ', E.Message); end;\nend.",
     "log\nouter inner"},
    {"raise an exception object again",
     "var x: Exception; begin try raise EConvertError.Create('a'); except on E: Exception do x := E; end; try raise x; "
     "except on E: EConvertError do WriteLn('again ', E.Message); end; end.",
     "again a"},
    {"finally runs on the normal path and on exceptions", R"(begin
  try WriteLn('body'); finally WriteLn('finally 1'); end;
  try
    try raise Exception.Create('e'); finally WriteLn('finally 2'); end;
  except WriteLn('caught'); end;
end.)",
     "body\nfinally 1\nfinally 2\ncaught"},
    {"exceptions in loops with finally", R"(var i, n: Integer;
begin
  n := 0;
  for i := 1 to 5 do
    try
      try
        if i mod 2 = 0 then raise Exception.Create('even ' + IntToStr(i));
        if i = 5 then Break;
      finally
        n := n + 1;
      end;
    except
      on E: Exception do WriteLn(E.Message);
    end;
  WriteLn(n);
end.)",
     "even 2\neven 4\n5"},
    {"exit runs finally",
     "procedure P; begin try Exit; finally WriteLn('cleanup'); end; WriteLn('no'); end; begin P; WriteLn('done') end.",
     "cleanup\ndone"},
    {"continue through finally",
     "var i: Integer; begin for i := 1 to 2 do try Continue; finally WriteLn('f', i); end; end.", "f1\nf2"},
    {"exceptions of called routines",
     "procedure Fail; begin raise EConvertError.Create('deep'); end; procedure Mid; begin Fail; WriteLn('no'); end; "
     "begin try Mid; except on E: Exception do WriteLn(E.Message); end; end.",
     "deep"},
    {"an uncaught exception reports where it was raised",
     "procedure Fail;\nbegin\n  raise Exception.Create('bad');\nend;\nbegin\n  Fail;\nend.", "!Exception@3: bad"},
    {"E.Message can be changed before re-raising",
     "begin\n  try\n    try raise Exception.Create('a'); except on E: Exception do begin E.Message := E.Message + 'b'; "
     "raise; end; end;\n  except on E: Exception do WriteLn(E.Message); end;\nend.",
     "ab"},
    {"nil object access", "var e: Exception;\nbegin\n  WriteLn(e.Message);\nend.", "!EAccessViolation@3"},
    {"endless recursion stops with EStackOverflow", "procedure R; begin R; end;\nbegin\n  R;\nend.",
     "!EStackOverflow@1"},
};

// The parser accepts a missing begin, a missing end, or both, and a program header with uses.
// Nothing after "end." is read. A script of declarations only compiles and prints nothing, so the
// expected output is empty.
const ProgramCase kProgramShape[] = {
    {"no begin and no end", "var x: Integer;\nx := 2;\nWriteLn(x * 3);", "6"},
    {"begin without end", "begin\n  WriteLn('a');\n  WriteLn('b');", "a\nb"},
    {"end without begin", "WriteLn('a');\nend.", "a"},
    {"program header and uses", "program Demo;\nuses SysUtils, Classes;\nbegin WriteLn('ok') end.", "ok"},
    {"text after end. is ignored", "begin WriteLn('ok') end.\nthis is not Pascal", "ok"},
    {"comments of three kinds and directives",
     "{$R+} // line\nbegin { brace } WriteLn(1 (* star *) + 1); // tail\nend.", "2"},
    {"declarations only", "procedure P; begin WriteLn('never') end;", ""},
    {"case-insensitivity",
     "VAR Total: INTEGER; PROCEDURE add(N: integer); BEGIN total := TOTAL + n END; BEGIN total := 1; ADD(2); "
     "writeln(ToTaL); WRITELN(inttostr(TOTAL)) END.",
     "3\n3"},
};

// Each table is one test; check adds the case name to every failure, and EXPECT keeps going so all
// failing cases of a table show up in one run.
TEST(PascalLanguage, Statements)
{
    for (const ProgramCase &c : kStatements)
        check(c);
}
TEST(PascalLanguage, Routines)
{
    for (const ProgramCase &c : kRoutines)
        check(c);
}
TEST(PascalLanguage, Operators)
{
    for (const ProgramCase &c : kOperators)
        check(c);
}
TEST(PascalLanguage, Types)
{
    for (const ProgramCase &c : kTypes)
        check(c);
}
TEST(PascalLanguage, Variants)
{
    for (const ProgramCase &c : kVariants)
        check(c);
}
TEST(PascalLanguage, BuiltInRoutines)
{
    for (const ProgramCase &c : kRoutinesLibrary)
        check(c);
}
TEST(PascalLanguage, Exceptions)
{
    for (const ProgramCase &c : kExceptions)
        check(c);
}
TEST(PascalLanguage, ProgramShape)
{
    for (const ProgramCase &c : kProgramShape)
        check(c);
}

// The column points at the operator that failed: in "  i := 10 div i;" the div starts at column
// 11. text() joins a run-time prefix, line, column and message.
TEST(PascalLanguage, ErrorsCarryLineAndColumn)
{
    qv::ps::ScriptEngine engine;
    ASSERT_TRUE(engine.compile(QStringLiteral("var i: Integer;\nbegin\n  i := 0;\n  i := 10 div i;\nend.")));
    try {
        engine.run();
        FAIL() << "no error";
    } catch (const qv::ps::ScriptError &e) {
        EXPECT_EQ(e.className(), QStringLiteral("EDivByZero"));
        EXPECT_EQ(e.line(), 4);
        EXPECT_EQ(e.column(), 11);
        EXPECT_EQ(e.text(), QStringLiteral("[Ошибка выполнения] (4:11): Деление на ноль"));
    }
}

} // namespace
