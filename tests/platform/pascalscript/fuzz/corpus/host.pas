var t: TTimer;
begin
  Self.Interval := 100;
  t := Self as TTimer;
  if t is TTimer then t.start;
  Field.FieldByName('Name').Value := 5;
  try
    if not MsgConfirm('Сохранить?') then raise Exception.Create('нет');
  except
    on E: Exception do ShowMessage(E.Message);
  end;
end
