# dialog_probe.exe: reads and answers the launcher's runtime-not-found dialog (dialog cases).
koru_win_tool(koru_e2e_dialog_probe dialog_probe SOURCES
              ${CMAKE_CURRENT_LIST_DIR}/dialog_probe.cpp LIBRARIES user32)
