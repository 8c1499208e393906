#pragma once
#include <QString>
#include <QStringList>

// The operator who maintains the operator list.
inline const QString AdministratorCode = QStringLiteral("861");

// The names of the rights, as the rights text and the rights list hold them.
inline const QString RightAll = QStringLiteral("所有");
inline const QString RightSlipSave = QStringLiteral("单据录入保存");
inline const QString RightModifyDelete = QStringLiteral("修改删除");
inline const QString RightQuery = QStringLiteral("查询");
inline const QString RightCancelAudit = QStringLiteral("取消审核");
inline const QString RightExport = QStringLiteral("明细汇总及导出");
inline const QString RightMasterData = QStringLiteral("基础数据管理");

// Every right in the order a rights text lists them.
const QStringList &AllRightNames();

// First step of the operator actions: true for the administrator; anyone
// else is told "您不是861操作员没有此功能".
bool AdministratorGate();

// True when the main window's rights list Memo2 holds "所有" or right;
// otherwise shows "您没有此权限！". An action calls it before its inputs.
bool RequireRight(const QString &right);
