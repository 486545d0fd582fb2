// Linux backend: GTK 3 window, WebKitGTK 4.1 web view, the front end served
// from the embedded GResource bundle, the bridge over script messages with
// reply, and GTK dialogs. Every GTK and WebKit call of the shell lives here.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/asset_route.hpp"
#include "core/bridge.hpp"
#include "core/native_services.hpp"
#include "core/update_tasks.hpp"
#include "platform/platform.hpp"

// Version differences of the WebKitGTK API this file relies on.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "the bridge needs script messages with reply (WebKitGTK 2.40 or later)"
#endif

namespace zir::shell::platform {

namespace {

// Name of the script message handler; the page reaches it through the
// bridge object the user script below defines.
constexpr const char* kHandlerName = "ziridarivo";
// Printed pages: every margin of the A4 sheet, in millimetres.
constexpr double kPrintMarginMm = 15;

// Defined before any page script runs. Arguments travel as JSON text so that
// the native side checks one well-defined form.
constexpr const char* kBridgeScript = R"JS((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const port = handlers && handlers.ziridarivo;
  if (!port) return;
  const post = port.postMessage.bind(port);
  const stringify = JSON.stringify;
  const invoke = (commande, args) => post(stringify({ commande, arguments: args === undefined ? {} : args }));
  Object.defineProperty(window, '__ziridarivoNatif', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();)JS";

// Called by GTK signals: a C++ callable passed through a gpointer, freed after
// its single call.
template <typename Fn>
gpointer heapCallable(Fn fn) {
  return new Fn(std::move(fn));
}

class Shell;

// Hands a task from the updater's thread to the window's (GLib's default
// main context, which the application runs).
void postToWindowThread(std::function<void()> task) {
  g_idle_add_once(
      +[](gpointer data) {
        std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(data));
        (*run)();
      },
      heapCallable(std::move(task)));
}

// The environment variable that starts the update self-test: its value is the
// path of the file the result line is written to.
constexpr const char* kSelfTestVariable = "RARAVIVAVO_DUZI_RIV";

// The shell's own settings file keeping the folders the page may write into,
// under the user's configuration home.
std::string writePermissionsFile(const AppConfig& config) {
  gchar* path = g_build_filename(g_get_user_config_dir(), config.dataFolderName.c_str(),
                                 "dossiers-ecriture.json", nullptr);
  std::string out(path);
  g_free(path);
  return out;
}

class GtkNativeServices final : public NativeServices {
 public:
  explicit GtkNativeServices(Shell& shell) : shell_(shell) {}

  void chooseFolder(PathAnswer answer) override;
  void chooseSaveFile(const SaveDialogRequest& request, PathAnswer answer) override;
  void showMessage(const std::string& text, std::function<void()> closed) override;
  void askConfirmation(const std::string& text, std::function<void(bool)> answer) override;
  void printPage(std::function<void()> done) override;

 private:
  GtkWindow* parent() const;
  void runFileChooser(GtkFileChooserNative* chooser, PathAnswer answer);
  void runMessageDialog(GtkMessageType type, GtkButtonsType buttons, const std::string& text,
                        std::function<void(int response)> done);

  Shell& shell_;
};

class Shell {
 public:
  Shell(AppContext context, const LaunchOptions& options)
      : context_(std::move(context)), options_(options) {}

  int run(const char* programName);

  const AppConfig& config() const { return context_.config; }
  GtkWindow* window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  WebKitWebView* view() const { return view_; }

 private:
  static void onStartup(GApplication* app, gpointer self);
  static void onActivate(GApplication* app, gpointer self);
  static void onShutdown(GApplication* app, gpointer self);
  static void serveAsset(WebKitURISchemeRequest* request, gpointer self);
  static gboolean onBridgeMessage(WebKitUserContentManager* manager, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self);
  static gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void onViewClose(WebKitWebView* view, gpointer self);
  static gboolean onDeleteEvent(GtkWidget* window, GdkEvent* event, gpointer self);
  static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer self);
  static void onAutomationStarted(WebKitWebContext* context, WebKitAutomationSession* session,
                                  gpointer self);
  static WebKitWebView* onCreateAutomatedView(WebKitAutomationSession* session, gpointer self);

  void setUp();
  void startSelfTest(const char* logPath);
  void quitWith(int status);
  void openWindow();
  // A close waits until the page has finished its pending record writes.
  struct CloseWait;
  void closeAfterPageWrites();
  void closeNow();

  AppContext context_;
  LaunchOptions options_;
  GtkApplication* app_ = nullptr;
  WebKitWebContext* webContext_ = nullptr;
  WebKitUserContentManager* contentManager_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkNativeServices services_{*this};
  WritePermissions permissions_{writePermissionsFile(context_.config)};
  UpdateTasks updates_{context_.config.updater, context_.config.version, runningExecutable(),
                       postToWindowThread};
  Bridge bridge_{services_, permissions_, &updates_};
  // Set when the application ends with a status of its own (the self-test).
  std::optional<int> exitStatus_;
  static constexpr int kMaxPageRestarts = 3;
  int pageRestarts_ = 0;
  CloseWait* closeWait_ = nullptr;
};

// ---- Native services ------------------------------------------------------

GtkWindow* GtkNativeServices::parent() const { return shell_.window(); }

void GtkNativeServices::runFileChooser(GtkFileChooserNative* chooser, PathAnswer answer) {
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  g_signal_connect(chooser, "response",
                   G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                     std::unique_ptr<PathAnswer> answer(static_cast<PathAnswer*>(data));
                     std::optional<std::string> path;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       // None for a place that is not on the local file system.
                       if (char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
                         path = file;
                         g_free(file);
                       }
                     }
                     g_object_unref(dialog);
                     (*answer)(std::move(path));
                   }),
                   heapCallable(std::move(answer)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void GtkNativeServices::chooseFolder(PathAnswer answer) {
  runFileChooser(
      gtk_file_chooser_native_new(shell_.config().productName.c_str(), parent(),
                                  GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr),
      std::move(answer));
}

void GtkNativeServices::chooseSaveFile(const SaveDialogRequest& request, PathAnswer answer) {
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(shell_.config().productName.c_str(), parent(),
                                  GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* fileChooser = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(fileChooser, TRUE);
  gtk_file_chooser_set_current_name(fileChooser, request.defaultName.c_str());
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, request.filterName.c_str());
  for (const std::string& extension : request.extensions) {
    gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
  }
  if (request.extensions.empty()) gtk_file_filter_add_pattern(filter, "*");
  gtk_file_chooser_add_filter(fileChooser, filter);
  runFileChooser(chooser, std::move(answer));
}

void GtkNativeServices::runMessageDialog(GtkMessageType type, GtkButtonsType buttons,
                                         const std::string& text, std::function<void(int)> done) {
  // The text is shown as given, never read as markup or a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent(), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type, buttons,
      "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), shell_.config().productName.c_str());
  if (buttons == GTK_BUTTONS_YES_NO)
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
  g_signal_connect(dialog, "response",
                   G_CALLBACK(+[](GtkDialog* widget, gint response, gpointer data) {
                     std::unique_ptr<std::function<void(int)>> done(
                         static_cast<std::function<void(int)>*>(data));
                     gtk_widget_destroy(GTK_WIDGET(widget));
                     (*done)(response);
                   }),
                   heapCallable(std::move(done)));
  gtk_widget_show(dialog);
}

void GtkNativeServices::showMessage(const std::string& text, std::function<void()> closed) {
  runMessageDialog(GTK_MESSAGE_INFO, GTK_BUTTONS_OK, text,
                   [closed = std::move(closed)](int) { closed(); });
}

void GtkNativeServices::askConfirmation(const std::string& text, std::function<void(bool)> answer) {
  // Closing the dialog any other way than "Yes" is a no.
  runMessageDialog(
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, text,
      [answer = std::move(answer)](int response) { answer(response == GTK_RESPONSE_YES); });
}

void GtkNativeServices::printPage(std::function<void()> done) {
  struct Job {
    Shell* shell;
    std::function<void()> done;
  };
  // The print dialog runs its own loop: leave the message handler first.
  g_idle_add_once(
      +[](gpointer data) {
        std::unique_ptr<Job> job(static_cast<Job*>(data));
        WebKitPrintOperation* operation = webkit_print_operation_new(job->shell->view());
        // The web view lays pages out on GTK's page set-up and ignores the
        // page's own @page margins: the sheet's A4 portrait and 15 mm are set here.
        GtkPageSetup* setup = gtk_page_setup_new();
        GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
        gtk_page_setup_set_paper_size(setup, a4);
        gtk_paper_size_free(a4);
        gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
        gtk_page_setup_set_top_margin(setup, kPrintMarginMm, GTK_UNIT_MM);
        gtk_page_setup_set_bottom_margin(setup, kPrintMarginMm, GTK_UNIT_MM);
        gtk_page_setup_set_left_margin(setup, kPrintMarginMm, GTK_UNIT_MM);
        gtk_page_setup_set_right_margin(setup, kPrintMarginMm, GTK_UNIT_MM);
        webkit_print_operation_set_page_setup(operation, setup);
        g_object_unref(setup);
        // The operation lives until printing ends; a cancelled dialog ends it at once.
        g_signal_connect(operation, "finished", G_CALLBACK(g_object_unref), nullptr);
        if (webkit_print_operation_run_dialog(operation, job->shell->window()) ==
            WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
          g_object_unref(operation);
        }
        job->done();
      },
      new Job{&shell_, std::move(done)});
}

// ---- Shell ------------------------------------------------------------------

void Shell::serveAsset(WebKitURISchemeRequest* request, gpointer self) {
  const AppConfig& config = static_cast<Shell*>(self)->config();
  const std::optional<std::string> path =
      assetPathForUri(config, webkit_uri_scheme_request_get_uri(request));
  GBytes* bytes =
      path ? g_resources_lookup_data(path->c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr)
           : nullptr;
  if (!bytes) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s",
                                webkit_uri_scheme_request_get_uri(request));
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const std::string mimeType = mimeTypeFor(*path);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, mimeType.c_str());
  // fetch() reads the type from these headers only: without it the engine's
  // module cannot be compiled while streaming.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : responseHeaders(config, mimeType)) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean Shell::onBridgeMessage(WebKitUserContentManager*, JSCValue* message,
                                WebKitScriptMessageReply* reply, gpointer self) {
  auto* shell = static_cast<Shell*>(self);
  const char* pageUri = shell->view_ ? webkit_web_view_get_uri(shell->view_) : nullptr;
  if (!pageUri || !isOwnUri(shell->config(), pageUri)) {
    webkit_script_message_reply_return_error_message(reply,
                                                     "native commands are refused to this page");
    return TRUE;
  }
  if (!jsc_value_is_string(message)) {
    webkit_script_message_reply_return_error_message(
        reply, "malformed bridge request: expected JSON text");
    return TRUE;
  }
  char* request = jsc_value_to_string(message);
  JSCContext* jsContext = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  webkit_script_message_reply_ref(reply);
  shell->bridge_.handle(request, [reply, jsContext](const BridgeReply& answer) {
    if (answer.ok) {
      JSCValue* value = jsc_value_new_from_json(jsContext, answer.text.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
    } else {
      webkit_script_message_reply_return_error_message(reply, answer.text.c_str());
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(jsContext);
  });
  g_free(request);
  return TRUE;
}

gboolean Shell::onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self) {
  // A driven window leaves the page's dialogs to the driver.
  if (webkit_web_view_is_controlled_by_automation(view)) return FALSE;
  auto* shell = static_cast<Shell*>(self);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;

  // The page's alert() and confirm() stay blocked until the answer arrives.
  webkit_script_dialog_ref(dialog);
  const std::string text = webkit_script_dialog_get_message(dialog);
  if (type == WEBKIT_SCRIPT_DIALOG_ALERT) {
    shell->services_.showMessage(text, [dialog] {
      webkit_script_dialog_close(dialog);
      webkit_script_dialog_unref(dialog);
    });
  } else {
    shell->services_.askConfirmation(text, [dialog](bool yes) {
      webkit_script_dialog_confirm_set_confirmed(dialog, yes);
      webkit_script_dialog_close(dialog);
      webkit_script_dialog_unref(dialog);
    });
  }
  return TRUE;
}

gboolean Shell::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                               WebKitPolicyDecisionType type, gpointer self) {
  auto* shell = static_cast<Shell*>(self);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool ownPage =
      isOwnUri(shell->config(), uri) || uri == "about:blank" || uri == "about:srcdoc";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && ownPage) return FALSE;

  // The window shows only the application; a link the user follows to the
  // web opens in the user's browser instead.
  const bool webLink =
      uri.rfind("https://", 0) == 0 || uri.rfind("http://", 0) == 0 || uri.rfind("mailto:", 0) == 0;
  if (webLink && webkit_navigation_action_is_user_gesture(action)) {
    gtk_show_uri_on_window(shell->window(), uri.c_str(), GDK_CURRENT_TIME, nullptr);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// The page itself never closes its window; a driver ending its session does,
// and expects the window gone when it asks.
void Shell::onViewClose(WebKitWebView*, gpointer self) { static_cast<Shell*>(self)->closeNow(); }

gboolean Shell::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<Shell*>(self)->closeAfterPageWrites();
  return TRUE;
}

// The page writes a change to its database a moment after showing it; the
// window closes once the page says every write has ended (the page defines
// what to wait for; a page without it closes at once), or after a delay if
// the page does not answer.
constexpr const char* kBeforeCloseScript =
    "const finish = window.__ziridarivoAvantFermeture;"
    "if (typeof finish === 'function') await finish();"
    "return true;";
constexpr guint kCloseWaitMs = 5000;

// Shared by the page's answer and the delay; `shell` is cleared once the
// window is closed, and the page's answer, which always comes, frees it.
struct Shell::CloseWait {
  Shell* shell;
  guint delay = 0;
};

void Shell::closeAfterPageWrites() {
  if (!window_ || closeWait_) return;
  if (!view_) {
    closeNow();
    return;
  }
  closeWait_ = new CloseWait{this};
  closeWait_->delay = g_timeout_add(
      kCloseWaitMs,
      +[](gpointer data) -> gboolean {
        auto* wait = static_cast<CloseWait*>(data);
        wait->delay = 0;
        std::cerr << "ziridarivo: the page did not finish its writes in time; closing\n";
        if (wait->shell) wait->shell->closeNow();
        return G_SOURCE_REMOVE;
      },
      closeWait_);
  webkit_web_view_call_async_javascript_function(
      view_, kBeforeCloseScript, -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<CloseWait> wait(static_cast<CloseWait*>(data));
        GError* error = nullptr;
        if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(view), result, &error)) {
          g_object_unref(value);
        }
        if (error) {
          std::cerr << "ziridarivo: the page could not finish its writes before closing: "
                    << error->message << "\n";
          g_error_free(error);
        }
        if (wait->delay) g_source_remove(wait->delay);
        if (wait->shell) wait->shell->closeNow();
      },
      closeWait_);
}

void Shell::closeNow() {
  if (closeWait_) closeWait_->shell = nullptr;
  closeWait_ = nullptr;
  if (window_) gtk_widget_destroy(window_);
}

void Shell::onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                   gpointer self) {
  auto* shell = static_cast<Shell*>(self);
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash";
  // Reloading brings the user back to the records (the data is in web
  // storage); a page that keeps failing is not reloaded forever.
  if (++shell->pageRestarts_ > kMaxPageRestarts) {
    std::cerr << "ziridarivo: the page's process ended (" << why << ") again; not reloading\n";
    return;
  }
  std::cerr << "ziridarivo: the page's process ended (" << why << "); reloading\n";
  webkit_web_view_load_uri(view, shell->config().startUrl().c_str());
}

void Shell::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session,
                                gpointer self) {
  auto* shell = static_cast<Shell*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell->config().productName.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(shell->config().version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, static_cast<guint64>(major),
                                      static_cast<guint64>(minor), static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateAutomatedView), self);
}

WebKitWebView* Shell::onCreateAutomatedView(WebKitAutomationSession*, gpointer self) {
  // One window: the driver gets the window that is already open.
  return static_cast<Shell*>(self)->view_;
}

void Shell::setUp() {
  const AppConfig& config = context_.config;
  permissions_.load();
  // Web storage (the record database, settings) persists in the user's data home.
  gchar* dataDir = g_build_filename(g_get_user_data_dir(), config.dataFolderName.c_str(), nullptr);
  gchar* cacheDir =
      g_build_filename(g_get_user_cache_dir(), config.dataFolderName.c_str(), nullptr);
  WebKitWebsiteDataManager* dataManager = webkit_website_data_manager_new(
      "base-data-directory", dataDir, "base-cache-directory", cacheDir, nullptr);
  g_free(dataDir);
  g_free(cacheDir);
  webContext_ = webkit_web_context_new_with_website_data_manager(dataManager);
  g_object_unref(dataManager);
  webkit_web_context_set_cache_model(webContext_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(webContext_, config.scheme.c_str(), serveAsset, this,
                                         nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(webContext_), config.scheme.c_str());
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(webContext_, TRUE);
    g_signal_connect(webContext_, "automation-started", G_CALLBACK(onAutomationStarted), this);
  }

  // The bridge and its page script; the page's own dialogs are answered by
  // the script-dialog handler of the view.
  contentManager_ = webkit_user_content_manager_new();
  g_signal_connect(contentManager_,
                   (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                   G_CALLBACK(onBridgeMessage), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(contentManager_,
                                                                         kHandlerName, nullptr);
  const std::string ownPages = config.origin() + "/*";
  const gchar* const allowList[] = {ownPages.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
  webkit_user_content_manager_add_script(contentManager_, script);
  webkit_user_script_unref(script);

  if (const char* logPath = g_getenv(kSelfTestVariable)) startSelfTest(logPath);
}

void Shell::startSelfTest(const char* logPath) {
  const int logFd = openSelfTestLog(logPath);
  if (logFd < 0) {
    std::cerr << "ziridarivo: the update self-test cannot open " << logPath << "\n";
    quitWith(2);
    return;
  }
  // The window opens meanwhile; the result ends the application.
  updates_.selfTest(logFd, [this](int status) { quitWith(status); });
}

void Shell::quitWith(int status) {
  exitStatus_ = status;
  g_application_quit(G_APPLICATION(app_));
}

void Shell::openWindow() {
  const AppConfig& config = context_.config;
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext_,
                                       "user-content-manager", contentManager_, "settings",
                                       settings, "is-controlled-by-automation",
                                       options_.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(onScriptDialog), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "close", G_CALLBACK(onViewClose), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);

  window_ = gtk_application_window_new(app_);
  gtk_widget_set_name(window_, config.window.label.c_str());
  gtk_window_set_role(GTK_WINDOW(window_), config.window.label.c_str());
  gtk_window_set_title(GTK_WINDOW(window_), config.window.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), config.window.width, config.window.height);
  const std::string iconPath = config.resourcePrefix + "/icons/icon-256.png";
  if (GdkPixbuf* icon = gdk_pixbuf_new_from_resource(iconPath.c_str(), nullptr)) {
    gtk_window_set_icon(GTK_WINDOW(window_), icon);
    g_object_unref(icon);
  }
  // The view's size request is the window's minimum content size.
  gtk_widget_set_size_request(GTK_WIDGET(view_), config.window.minWidth, config.window.minHeight);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* shell = static_cast<Shell*>(self);
                     shell->window_ = nullptr;
                     shell->view_ = nullptr;
                     if (shell->closeWait_) shell->closeWait_->shell = nullptr;
                     shell->closeWait_ = nullptr;
                   }),
                   this);
  webkit_web_view_load_uri(view_, config.startUrl().c_str());
  gtk_widget_show_all(window_);
}

void Shell::onStartup(GApplication*, gpointer self) { static_cast<Shell*>(self)->setUp(); }

void Shell::onActivate(GApplication*, gpointer self) {
  // A second start of the application brings the open window forward.
  auto* shell = static_cast<Shell*>(self);
  if (shell->exitStatus_) return;
  if (shell->window_) {
    gtk_window_present(GTK_WINDOW(shell->window_));
    return;
  }
  shell->openWindow();
}

void Shell::onShutdown(GApplication*, gpointer self) {
  auto* shell = static_cast<Shell*>(self);
  g_clear_object(&shell->contentManager_);
  g_clear_object(&shell->webContext_);
}

int Shell::run(const char* programName) {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "ziridarivo: cannot open the display\n";
    return 1;
  }
  // Driven runs stay apart from a window the user has open.
  const GApplicationFlags flags =
      options_.automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
  app_ = gtk_application_new(context_.config.identifier.c_str(), flags);
  g_set_application_name(context_.config.productName.c_str());
  g_signal_connect(app_, "startup", G_CALLBACK(onStartup), this);
  g_signal_connect(app_, "activate", G_CALLBACK(onActivate), this);
  g_signal_connect(app_, "shutdown", G_CALLBACK(onShutdown), this);
  char* argv[] = {const_cast<char*>(programName), nullptr};
  const int status = g_application_run(G_APPLICATION(app_), 1, argv);
  g_object_unref(app_);
  return exitStatus_.value_or(status);
}

}  // namespace

bool isEmbedded(const std::string& resourcePath) {
  return g_resources_get_info(resourcePath.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr,
                              nullptr);
}

int run(const AppContext& context, const LaunchOptions& options, const char* programName) {
  Shell shell(context, options);
  return shell.run(programName);
}

}  // namespace zir::shell::platform
