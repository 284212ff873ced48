#pragma once

// Internal to the access module: the components that TBRSRV owns.

#include "data/brsrv.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"

#include <QHash>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <tuple>

struct TBRSRV::Components {
    FbConnection G, U, O, C, P, S44, SC, CL, Import;
    FbStatement wq{G.DefaultTransaction()};
    FbStatement iwqg{G.DefaultTransaction()};
    FbStatement wq2{U.DefaultTransaction()};
    FbStatement iwqu{U.DefaultTransaction()};
    FbStatement iwqo{O.DefaultTransaction()};
    FbStatement wq_i44{O.DefaultTransaction()};
    FbStatement wq_status{O.DefaultTransaction()};
    FbStatement iwqc{C.DefaultTransaction()};
    FbStatement iwq_ip{P.DefaultTransaction()};
    FbStatement wq_STAT{S44.DefaultTransaction()};
    FbStatement wq_sc{SC.DefaultTransaction()};
    FbStatement wq_cl1{CL.DefaultTransaction()};

    // The queries that providers read through, by upper-cased name: a
    // database code and an SQL text.
    struct Query {
        int Code = 0;
        QString SQL;
    };
    QHash<QString, Query> ProviderQueries;
    // Providers by upper-cased name, with the query each reads through.
    // They go before the connections they use.
    std::map<QString, std::unique_ptr<DataSetProvider>> Providers;
    QHash<QString, QString> ProviderQuery;
    std::unique_ptr<DataSet> UsersI;
    // The generators' prepared steps by transaction, generator and step;
    // they go before the connections they use.
    std::map<std::tuple<const FbTransaction *, QString, int>, std::unique_ptr<FbGeneratorStep>> GeneratorSteps;
    // The user's own catalogue that the last probe looked for (and did not
    // find when the catalogue connection is open on the shared one).
    QString OwnCatalogueProbed;

    // In component order: the connections that get a file name from the paths.
    std::array<FbConnection *, 8> Named() { return {&G, &U, &O, &C, &P, &S44, &SC, &CL}; }
    std::array<FbConnection *, 9> All() { return {&G, &U, &O, &C, &P, &S44, &SC, &CL, &Import}; }
    // The connections kept for the background threads.
    bool ForThreads(const FbConnection *connection) const
    {
        return connection == &S44 || connection == &SC || connection == &CL;
    }
    std::array<FbStatement *, 12> Statements()
    {
        return {&wq, &iwqg, &wq2, &iwqu, &iwqo, &wq_i44, &wq_status, &iwqc, &iwq_ip, &wq_STAT, &wq_sc, &wq_cl1};
    }
};
