/*
 * Fills an image from fixture files: the model's parts first, then the catalogue configuration,
 * and the level raised last, once both are in place.
 */
#include "align_test_support.h"

#include "common/test_support.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"

void LoadCalcFixtureModel(TZkImage &Image, const QString &Name, int Level)
{
    TECXMLParser model;
    model.LoadFromBytes(ReadFixture(QStringLiteral("calc/models/") + Name + QStringLiteral(".xml")));
    for (int i = 0; i < model.Root()->Count(); ++i) {
        const TXMLItem *part = model.Root()->SubItems(i);
        bool isLevel = false;
        // toInt gives 0 for a name that is no number, so the flag, not the value, tells level "0"
        // from other parts.
        const int level = part->Name().toInt(&isLevel);
        (isLevel ? Image.LevelItem(level) : Image.Root()->NamedItem(part->Name()))->CopyFrom(part);
    }
    TECXMLParser config;
    config.LoadFromBytes(ReadFixture(QStringLiteral("calc/config.xml")));
    TXMLItem *target = Image.Root()->NamedItem(QStringLiteral("Config"));
    target->CopyFrom(config.Root());
    target->SetName(QStringLiteral("Config"));
    Image.SetLevel(Level);
}
