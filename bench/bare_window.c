// The yardstick for bench/reader_window.mjs: a bare WebKitGTK window showing one HTML file,
// with nothing of the reader around it. Not a test.
//
//   bare_window PAGE.html PROBE.js WIDTH HEIGHT
//
// PROBE.js is injected at document start. Prints, in wall-clock milliseconds since the epoch:
//   "loaded <ms>"    when the view reports the load finished;
//   "rendered <ms>"  when, after that, the whole page has been laid out and the next frame's
//                    layout and paint are done on the page's thread (the frame after it
//                    begins), as the reader's probe notes its frames.
// Each line on stdin is the body of an async script function run in the page; its value comes
// back as "result <json>" (or "error <message>"). The window closes on end of input.
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char kRendered[] =
    "document.body.getBoundingClientRect();"
    "await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));"
    "return performance.timeOrigin + performance.now();";

static double now_ms(void) { return g_get_real_time() / 1000.0; }

static void print_result(GObject* view, GAsyncResult* result, gpointer prefix) {
  GError* error = NULL;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    printf("error %s\n", error->message);
    g_error_free(error);
    return;
  }
  char* json = jsc_value_to_json(value, 0);
  printf("%s %s\n", (const char*)prefix, json ? json : "null");
  g_free(json);
  g_object_unref(value);
}

static void run_script(WebKitWebView* view, const char* body, const char* prefix) {
  webkit_web_view_call_async_javascript_function(view, body, -1, NULL, NULL, NULL, NULL,
                                                 print_result, (gpointer)prefix);
}

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED) return;
  printf("loaded %.1f\n", now_ms());
  run_script(view, kRendered, "rendered");
}

static gboolean on_input(GIOChannel* channel, GIOCondition condition, gpointer view) {
  (void)condition;
  char* line = NULL;
  GIOStatus status = g_io_channel_read_line(channel, &line, NULL, NULL, NULL);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  if (line) {
    g_strchomp(line);
    if (*line) run_script(WEBKIT_WEB_VIEW(view), line, "result");
    g_free(line);
  }
  return G_SOURCE_CONTINUE;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: bare_window PAGE.html PROBE.js WIDTH HEIGHT\n");
    return 2;
  }
  setvbuf(stdout, NULL, _IOLBF, 0);
  gtk_init(&argc, &argv);

  char* probe = NULL;
  GError* error = NULL;
  if (!g_file_get_contents(argv[2], &probe, NULL, &error)) {
    fprintf(stderr, "bare_window: %s\n", error->message);
    return 1;
  }
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script =
      webkit_user_script_new(probe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_free(probe);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), atoi(argv[3]), atoi(argv[4]));
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);

  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, G_IO_IN | G_IO_HUP, on_input, view);

  char* uri = g_filename_to_uri(argv[1], NULL, NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  g_free(uri);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
