/*
 * Answers WebKit's requests for the application's scheme. Local-file addresses are read on a
 * worker thread and finished in the task's callback; every other address is answered at once from
 * the asset table. Both ways meet in one function that builds the response and finishes the
 * request. The asset table is borrowed for as long as the scheme is registered.
 */
#include "host/gtk/app_scheme.h"

#include <string>
#include <string_view>

#include <libsoup/soup.h>

#include "host/app_origin.h"
#include "host/asset_response.h"
#include "host/gtk/request_log.h"
#include "host/local_files.h"

namespace quillmere::host::gtk {
namespace {

constexpr std::string_view kLocalFileOrigin = "quillmere://localfile";

// A status not listed here gets the phrase of a 500, so a new status needs its own case.
const char* reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    default:
      return "Internal Server Error";
  }
}

void finish(WebKitURISchemeRequest* request, int status, const std::string& content_type,
            std::string body, const std::vector<std::pair<std::string, std::string>>& headers) {
  // The body moves to the heap and the GBytes takes ownership, so a large file is not copied
  // again. The free function deletes it with the last reference, which the stream holds once the
  // local one is dropped.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status),
                                        reason_phrase(status));
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(soup_headers, "Content-Type", content_type.c_str());
  for (const auto& [name, value] : headers) {
    soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// After the origin: the rest of the URL without query and fragment.
std::string_view path_after(std::string_view url, std::string_view origin) {
  url = url.substr(0, url.find_first_of("?#"));
  return url.substr(origin.size());
}

// Local images the page shows from the documents' folders. The file is read
// on a worker thread, so a large one does not freeze the window; the request
// is finished back on the main thread, where the task reports.
void serve_local_file_off_main_thread(WebKitURISchemeRequest* request, std::string encoded_path) {
  // The task holds a reference to the request as its source object, which keeps the request alive
  // until the callback has finished it.
  GTask* task = g_task_new(
      request, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        // Propagating hands the response over to this callback, hence the delete below; the
        // destroy function given by the worker applies only to a result that nobody collects.
        auto* response =
            static_cast<LocalFileResponse*>(g_task_propagate_pointer(G_TASK(result), nullptr));
        // The page's origin differs from the local-file origin, so the page may read the answer
        // only with this header, error answers included.
        response->headers.emplace_back("Access-Control-Allow-Origin", std::string(kAppOrigin));
        finish(WEBKIT_URI_SCHEME_REQUEST(source), response->status, response->content_type,
               std::move(response->body), response->headers);
        delete response;
      },
      nullptr);
  // The task owns its own copy of the path, because the worker reads it after the function that
  // started the task has returned.
  g_task_set_task_data(task, new std::string(std::move(encoded_path)),
                       [](gpointer path) { delete static_cast<std::string*>(path); });
  g_task_run_in_thread(task, [](GTask* running, gpointer, gpointer path, GCancellable*) {
    g_task_return_pointer(
        running, new LocalFileResponse(serve_local_file(*static_cast<std::string*>(path))),
        [](gpointer response) { delete static_cast<LocalFileResponse*>(response); });
  });
  // Only the local reference goes; the running task keeps itself alive until its callback is done.
  g_object_unref(task);
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto& assets = *static_cast<const AssetTable*>(data);
  const std::string_view url = webkit_uri_scheme_request_get_uri(request);
  log_request(url);
  const auto on_origin = [&](std::string_view origin) {
    return url.starts_with(origin) &&
           (url.size() == origin.size() ||
            std::string_view("/?#").find(url[origin.size()]) != std::string_view::npos);
  };

  if (on_origin(kLocalFileOrigin)) {
    // The path is copied into a string, since `url` only views text that belongs to the request.
    serve_local_file_off_main_thread(request, std::string(path_after(url, kLocalFileOrigin)));
    return;
  }
  // The page's origin, and any other host of the scheme, which the serving
  // rules answer with the page shell.
  AssetResponse response = serve_asset(assets, url);
  finish(request, response.status, response.content_type, std::move(response.body),
         {{"Access-Control-Allow-Origin", response.allow_origin},
          {"Content-Security-Policy", response.content_security_policy}});
}

}  // namespace

// The address of `assets` is kept as callback data with no destroy function, so the table must
// outlive every request of this context. The const_cast only fits the untyped pointer; the
// callback casts it back to const.
void register_app_scheme(WebKitWebContext* context, const AssetTable& assets) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &answer,
                                         const_cast<AssetTable*>(&assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marked secure so that its content does not count as insecure, and CORS-enabled so that
  // requests between the scheme's two origins can be allowed by header.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace quillmere::host::gtk
