#pragma once

#include <QString>

#include <functional>

class QWidget;
class TECXMLParser;

// The maintenance windows and tasks that the shell starts but that live in
// the layer above it; start-up fills them. One left empty does nothing.
struct MaintenanceHooks {
    // The support-package import of the login's creation: the package's
    // folder in, the client number out (0 when nothing was filed).
    std::function<int(const QString &Folder)> SupportImport;
    // The update window, shown modally over Parent with the logged-in module.
    std::function<void(QWidget *Parent)> ShowUpdates;
    // The information request of the orders window's creation; its answer
    // goes into InfoReplyDoc.
    std::function<void(TECXMLParser *InfoReplyDoc)> StartInfoRequest;
    // The order server's control panel, shown modally over Parent.
    std::function<void(QWidget *Parent)> ShowServerPanel;
};

MaintenanceHooks &ShellMaintenanceHooks();
