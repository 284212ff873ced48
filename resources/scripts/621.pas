// Orders from a spreadsheet: the company's own reader of its order sheets
// replaces this script; until it does, the command says so.
begin
  ShowMessage('{Чтение заказов из таблицы выполняет сценарий вашей компании, а он еще не задан.}');
end.
