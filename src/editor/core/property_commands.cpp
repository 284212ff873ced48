#include "editor/core/property_commands.h"

#include "model/zk_image.h"

void PropertyCommands::EditBarProperties() {}

void PropertyCommands::EditLineProperties(bool /*ShowF*/) {}

void PropertyCommands::SetupRadius() {}

void PropertyCommands::SetupRadiusOk(int /*ModalResult*/) {}

void PropertyCommands::SetupArcHeight() {}

void PropertyCommands::SetupArcHeightOk(int /*ModalResult*/) {}
