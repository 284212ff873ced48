// Script reports 1 to 6: a line per selected order, then the report
// positions that hold a figure, under the headings of their figures.
var REP, QO, RN, RI, KWork, RepCount: Variant;
    OO, Desktop, Book, Sheet, Data, HeadRows: Variant;
    i, k, j, Row, Rows, Cols, Figures: Integer;

// Puts Data (rows 0..Rows-1, columns 0..Cols-1) into a new spreadsheet
// left open for the user, its first Heads rows as the heading.
procedure ShowSheet(Data: Variant; Rows, Cols, Heads: Integer);
var i: Integer;
begin
  OO_RunCalc(OO, Desktop, Book, '', False, '', '');
  Sheet := Book.getSheets.getByIndex(0);
  Sheet.getCellRangeByPosition(0, 0, Cols - 1, Rows - 1).setDataArray(Data);
  OO_SetTitleCel(OO, Sheet.getCellRangeByPosition(0, 0, Cols - 1, Heads - 1));
  OO_SetBorder(OO, Sheet.getCellRangeByPosition(0, 0, Cols - 1, Rows - 1));
  for i := 0 to Cols - 1 do
    Sheet.getColumns.getByIndex(i).optimalWidth := True;
end;

// A table of Rows x Cols empty texts, so that every cell has a value.
function EmptyTable(Rows, Cols: Integer): Variant;
var i, j: Integer;
begin
  Result := VarArrayCreate([0, Rows - 1, 0, Cols - 1], varVariant);
  for i := 0 to Rows - 1 do
    for j := 0 to Cols - 1 do
      Result[i, j] := '';
end;

// Puts the headings, keys of the dictionary, into the row in the user's language.
procedure SetHeads(var Data: Variant; Row: Integer; Heads: Variant);
var j: Integer;
begin
  for j := 0 to VarArrayHighBound(Heads, 1) do
    Data[Row, j] := TranslateText(Heads[j]);
end;

// Puts Values into the row from its first cell; an empty value stays an empty text.
procedure SetRow(var Data: Variant; Row: Integer; Values: Variant);
var j: Integer;
begin
  for j := 0 to VarArrayHighBound(Values, 1) do
    if not (VarIsEmpty(Values[j]) or VarIsNull(Values[j])) then
      Data[Row, j] := Values[j];
end;

// The figures a position's row can hold (columns of the stored report
// data), 1 to Figures: the row of the product counts glass units and
// panels where the rows of accessories keep their sizes.
function FigureColumn(j: Integer): Integer;
begin
  case j of
    7: Result := 11;
    8: Result := 12;
    9: Result := 14;
    10: Result := 15;
    11: Result := 17;
    12: Result := 18;
    13: Result := 19;
  else
    Result := j;
  end;
end;

function FigureHead(j: Integer): String;
begin
  case j of
    1: Result := '{Кол-во}';
    2: Result := '{Сумма}';
    3: Result := '{Себестоимость}';
    4: Result := '{Монтаж}';
    5: Result := '{Кол-во по формуле}';
    6: Result := '{Площадь, м²}';
    7: Result := '{Стеклопакеты, шт. / размер 1}';
    8: Result := '{Стеклопакеты, м² / размер 2}';
    9: Result := '{Сэндвичи, шт.}';
    10: Result := '{Сэндвичи, м²}';
    11: Result := '{Проемы}';
    12: Result := '{Затраты 1}';
  else
    Result := '{Затраты 2}';
  end;
  Result := TranslateText(Result);
end;

// Figure j as the sheet shows it: the sums, cost and mounting (2 to 4) in
// whole kopecks, the counts and areas as stored.
function Figure(Value: Extended; j: Integer): Extended;
begin
  if (j >= 2) and (j <= 4) then
    Result := Round(Value * 100) / 100
  else
    Result := Value;
end;

// A named report position of order i with a figure other than zero.
function Shown(i, k: Integer): Boolean;
var j: Integer;
begin
  Result := False;
  if Trim(VarToStr(RN[k])) = '' then Exit;
  for j := 1 to Figures do
    if REP[i][3][k, FigureColumn(j)] <> 0 then
      Result := True;
end;

begin
  Figures := 13;
  Cols := Figures + 2;
  Rows := 1;
  for i := 1 to QO do
  begin
    Rows := Rows + 2;
    for k := 1 to RepCount do
      if Shown(i, k) then Rows := Rows + 1;
  end;
  Data := EmptyTable(Rows, Cols);
  HeadRows := VarArrayCreate([1, QO], varVariant);
  SetHeads(Data, 0, ['{№ заказа}', '{Дата}', '{Клиент}', '{Адрес}', '{Менеджер}', '{Оплачено}', '{Примечание}']);
  Row := 1;
  for i := 1 to QO do
  begin
    SetRow(Data, Row, [REP[i][1], REP[i][10], REP[i][2], REP[i][4], REP[i][16], REP[i][7], REP[i][17]]);
    Data[Row + 1, 1] := TranslateText('{Позиция}');
    for j := 1 to Figures do
      Data[Row + 1, j + 1] := FigureHead(j);
    HeadRows[i] := Row + 1;
    Row := Row + 2;
    for k := 1 to RepCount do
      if Shown(i, k) then
      begin
        Data[Row, 1] := RN[k];
        for j := 1 to Figures do
          Data[Row, j + 1] := Figure(REP[i][3][k, FigureColumn(j)], j);
        Row := Row + 1;
      end;
  end;
  ShowSheet(Data, Rows, Cols, 1);
  for i := 1 to QO do
    OO_SetTitleCel(OO, Sheet.getCellRangeByPosition(1, HeadRows[i], Cols - 1, HeadRows[i]));
end.
