type
  TColor = (clRed, clGreen, clBlue);
  TColors = set of TColor;
  TPoint = record X, Y: Integer; end;
  TGrid = array[0..2, 0..2] of Double;
  TList = array of TPoint;
const
  N = 10;
  Names: array[0..1] of string = ('a', 'b');
var
  c: TColor; s: TColors; p: TPoint; g: TGrid; l: TList; v: Variant; i: Integer;
begin
  s := [clRed..clGreen] + [clBlue];
  if clGreen in s then p.X := Ord(c);
  SetLength(l, 3);
  l[High(l)].Y := N div 3;
  g[1, 2] := 1.5 * p.X;
  v := Null;
  if VarIsNull(v) then v := 'x' + IntToStr(Length(l));
  case i of 0: ; 1..5, 7: i := 2; else i := 0; end;
  GlobalBuffer := Format('%s %d', [Names[1], i]);
end.
