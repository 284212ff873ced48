#pragma once

// The orders window's action "{Оптимизировать выделенные заказы}": the batch
// window over the selected orders, shown modally and freed; it is not shown
// when filling it raises.
void ShowBatchWindow();
