/*
 * Writes four identifying values into one XML element, reading the client number from the
 * configuration block kept in row 0 of userconfig.
 */
#include "shell/maintenance/install_info.h"

#include "shell/program_info.h"

#include "data/brsrv.h"
#include "data/settings/config_blob.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/fb/fb_statement.h"

void FillInstallInfoXML(TXMLItem &Element, TBRSRV &Module)
{
    TECXMLParser config;
    const QVariant block = FbSelectValue(Module.IBTransactionG(), QStringLiteral("select b1 from userconfig where id = 0"));
    int client = 0;
    // Any result but Loaded leaves client at 0, so BaseCID is written in either case and the
    // element has the same shape.
    if (LoadConfigBlock(config, block.toByteArray(), ConfigStartKey, ConfigMultKey, ConfigKey) ==
        ConfigBlobResult::Loaded)
        client = config.Root()->NamedItem(QStringLiteral("ClientID"))->AsInteger();
    Element.NamedItem(QStringLiteral("BuildVer"))->SetAsInteger(Program().BuildNumber);
    Element.NamedItem(QStringLiteral("Ver"))->SetText(ProductVersion());
    Element.NamedItem(QStringLiteral("UserUpdate"))->SetText(TBRSRV::GetObnStr(Module.wq()));
    Element.NamedItem(QStringLiteral("BaseCID"))->SetAsInteger(client);
}
