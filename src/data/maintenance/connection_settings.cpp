/*
 * Copies the access data of one connection to another, so that the second can be opened on its
 * own.
 */
#include "data/maintenance/connection_settings.h"

#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_transaction.h"

ConnectionSettings ConnectionSettings::Of(const FbConnection &Connection)
{
    // Aggregate initialisation in member order: all four are QString, so a swapped pair would
    // still compile.
    return {Connection.DatabaseName(), Connection.UserName(), Connection.Password(), Connection.CharSet()};
}

void ConnectionSettings::ApplyTo(FbConnection &Connection) const
{
    Connection.SetDatabaseName(DatabaseName);
    Connection.SetUserName(UserName);
    Connection.SetPassword(Password);
    Connection.SetCharSet(CharSet);
}

void ConnectionSettings::Open(FbConnection &Connection) const
{
    ApplyTo(Connection);
    Connection.Open();
    Connection.DefaultTransaction().StartTransaction();
}
