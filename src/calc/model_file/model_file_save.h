#pragma once

#include <QString>

class CalcPanel;
class ModelDesigner;
class TECXMLParser;

// The file writing of TCtrl.SaveToFileAExecute, once the user has chosen the
// path and agreed to overwrite: writes the model document into
// CurrModelDoc and stores it at Path, compressed with zlib at its highest
// level, or as plain text when Shift was held. The file is replaced only
// when written whole; what a save of it killed half way left beside it is
// removed. A failure raises Exception "{Ошибка сохранения
// файла}!" followed by two carriage returns and the failure's own message.
void SaveModelFile(const QString &Path, bool Shift, CalcPanel &Panel, ModelDesigner &Designer,
                   TECXMLParser &CurrModelDoc);
