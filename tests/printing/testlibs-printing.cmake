# The layout tests run without windows: the layout library alone.
foreach(t tst_printpage tst_reportlayout tst_letterlayout tst_labellayout)
  set(QUILLET_TEST_LIBS_printing_${t} quillet_printing_core)
endforeach()
