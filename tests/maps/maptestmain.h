#pragma once
// main() of a test whose program holds the web engine: it shares the application's OpenGL
// context, which must be said before the application object exists.

#include <QApplication>
#include <QtTest>

#define QUILLET_MAP_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char *argv[])                                                                    \
    {                                                                                                   \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                     \
        QApplication app(argc, argv);                                                                   \
        TestClass test;                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                      \
        return QTest::qExec(&test, argc, argv);                                                         \
    }
