// Additional operations 1 to 3: the company's own script replaces this one;
// until it does, the operation says so.
begin
  ShowMessage('{Эту операцию выполняет сценарий вашей компании, а он еще не задан.}');
end.
