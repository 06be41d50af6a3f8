program Test;
var
  i, s: Integer;
  str: string;
  d: Double;

function Fact(n: Integer): Int64;
begin
  if n <= 1 then Result := 1 else Result := n * Fact(n - 1);
end;

procedure Swap(var a, b: Integer);
var t: Integer;
begin
  t := a; a := b; b := t;
end;

begin
  s := 0;
  for i := 1 to 10 do s := s + i;
  WriteLn('Sum: ', s);
  WriteLn('Fact(20) = ', Fact(20));
  i := 3; s := 4;
  Swap(i, s);
  WriteLn(i, ' ', s);
  str := 'abc';
  str := str + 'def' + IntToStr(42);
  WriteLn(str, ' ', Length(str), ' ', Copy(str, 2, 3), ' ', Pos('def', str));
  d := 10 / 4;
  WriteLn(FloatToStr(d), ' ', Round(2.5), ' ', Round(3.5), ' ', Trunc(-2.7));
  ShowMessage(Format('%d-%s-%.2f', [5, 'x', 3.14159]));
  try
    i := 0;
    s := 10 div i;
  except
    on E: Exception do WriteLn('Caught: ', E.Message);
  end;
end.
