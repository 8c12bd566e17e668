// A second program writing into a database while a report reads it: slaughter
// goes on and the chambers fill. Inserts one carcass record every INTERVAL
// milliseconds until standard input closes or SECONDS have passed, each in its
// own transaction, as the slaughter line's own system would.
//
//   r08_slaughter_writer DATABASE FIRST_ID LOT COMPANY ADDRESS INTERVAL SECONDS
//
// Prints "started" once the first record is in, and "inserted N" at the end.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s DATABASE FIRST_ID LOT COMPANY ADDRESS INTERVAL SECONDS\n", argv[0]);
        return 2;
    }
    const long long firstId = std::atoll(argv[2]);
    const long long lot = std::atoll(argv[3]);
    const long long company = std::atoll(argv[4]);
    const long long address = std::atoll(argv[5]);
    const int interval = std::atoi(argv[6]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[7]));

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "open: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* insert = nullptr;
    const char* sql = "INSERT INTO REGISTRO_ABATE (ID_REGISTRO_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, DATA_ABATE,"
                      " SEQUENCIA_ABATE, NUMERO_BRINCO, RESULTADO_CLASSIFICACAO, ID_TIPIFICACAO, ID_TIPIFICACAO_B,"
                      " ID_ENDERECO_ALMOXARIFADO, ID_ENDERECO_ALMOXARIFADO_B)"
                      " VALUES (?1, ?2, ?3, '2026-03-02 00:00:00', ?1, 'BR' || ?1, 'OK', 1, 1, ?4, ?4)";
    if (sqlite3_prepare_v2(db, sql, -1, &insert, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    long long inserted = 0;
    pollfd input{0, POLLIN, 0};
    while (std::chrono::steady_clock::now() < deadline) {
        sqlite3_bind_int64(insert, 1, firstId + inserted);
        sqlite3_bind_int64(insert, 2, company);
        sqlite3_bind_int64(insert, 3, lot);
        sqlite3_bind_int64(insert, 4, address);
        const int rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(db));
            return 1;
        }
        if (++inserted == 1) {
            std::printf("started\n");
            std::fflush(stdout);
        }
        // Standard input closed (or anything written to it): stop.
        if (poll(&input, 1, interval) > 0)
            break;
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    std::printf("inserted %lld\n", inserted);
    return 0;
}
