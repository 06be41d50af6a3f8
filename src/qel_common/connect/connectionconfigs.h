#pragma once

// Connection configurations kept in the settings tree below a root key R (for example
// "Software\Quorvane\2.0\"): R + "Connection" holds "ConfigCount" and "LastConfig" (N of the
// configuration of the last successful login); R + "Connection\Configs\Config" + N holds configuration
// N, N from 0. A saved password is kept scrambled (obscured, not encrypted).

#include <QString>

class TConnectConfigList;

// The name every new configuration gets, and the one a stored configuration without a name shows.
QString DefaultConfigName();

// The most configurations the settings may hold; a larger "ConfigCount" is damage and loads none.
constexpr int MaxConnectionConfigs = 1000;

// Empties list and fills it from the settings, with the defaults for missing values. Returns
// "LastConfig" (0 when missing).
int LoadConnectionConfigs(const QString &rootKey, TConnectConfigList &list);

// Writes the whole list in list order as configurations 0, 1, ... and sets "LastConfig" to lastConfig.
// The stored configurations are replaced only by a complete new set: every value is prepared before the
// first write, and keys that the new list no longer uses go only after it has been written. The
// configurations' Index becomes their new number.
void SaveConnectionConfigs(const QString &rootKey, TConnectConfigList &list, int lastConfig);

// Empty when the stored configurations can be loaded; otherwise what is wrong with them (a
// "ConfigCount" out of bounds), in Russian.
QString ConnectionConfigsProblem(const QString &rootKey);

// Records a successful login with configuration n: "LastConfig" := n and its "Quantity" plus 1.
void CountConfigUse(const QString &rootKey, int n);

// Frees the configurations of list from the last line to the first and deletes the lines.
void ClearConfigList(TConnectConfigList &list);
