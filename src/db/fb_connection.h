#pragma once
// The Firebird source connection, read only: over TCP to a server, or to a
// local database file through the embedded engine. Texts are read as bytes
// and decoded as Windows-1252; rows are streamed from the server.
#include <memory>
#include <string>

#include "db/connection.h"

namespace db {

struct FbSettings {
  std::string host;  // "embedded" (any case): `database` is a local file
  std::string port;  // empty: the client's default port
  // A file path or a server's alias, UTF-8. A path beyond ASCII needs the
  // process's LC_CTYPE to be a UTF-8 one (the program sets it at start).
  std::string database;
  std::string user;      // empty: ISC_USER applies
  std::string password;  // empty: ISC_PASSWORD applies
};

// True when the host names the embedded engine.
bool IsEmbeddedHost(const std::string& host);
// The connection string the client is given: the path for the embedded
// engine, else "host/port:database" ("host:database" without a port).
std::string FbConnectionString(const FbSettings& s);

class FbConnection final : public Connection {
 public:
  FbConnection();
  ~FbConnection() override;
  FbConnection(const FbConnection&) = delete;
  FbConnection& operator=(const FbConnection&) = delete;

  // Throws ConnectionError with the client's text (never the password).
  void Connect(const FbSettings& settings);
  void Disconnect();
  bool connected() const override;
  // Whether the server still answers this attachment: false once it was
  // lost (a server stopped or killed, the attachment shut down).
  bool Alive() const;
  // Another attachment to the same database, with the settings of the last
  // Connect (its own transaction, read only as this one's): a second
  // reading can then run while this one does.
  std::unique_ptr<FbConnection> ConnectAgain() const;
  // Stops what this attachment is running on another thread (a reading
  // the source is still sorting): it fails there with the source's
  // "operation cancelled". Safe from any thread; nothing when idle.
  void CancelOperation();

  std::unique_ptr<Statement> Prepare(std::string_view sql) override;
  std::string RowAtText(const std::string& sql, const std::string& columns,
                        std::int64_t position) const override {
    const std::string p = std::to_string(position);
    return "SELECT " + columns + " FROM (" + sql + ") LINHA ROWS " + p + " TO " + p;
  }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace db
