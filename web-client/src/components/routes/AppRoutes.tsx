import { Suspense, useEffect, type ComponentType } from 'react';
import { Route, Routes, useLocation } from 'react-router';
import { ReadySignal } from 'src/components/ReadySignal';
import { pageTitle } from 'src/utils/startup/page-titles';
import { sendVirtualPageview } from 'src/utils/startup/telemetry';
import { KeepQueryNavigate, RootRedirect, SignedInOnly, SignedOutOnly } from './route-guards';
import { views } from './views';

/** A view outside the dashboard: the loading screen may fade as soon as it renders. */
function Page({ view: View }: { view: ComponentType }) {
  return (
    <Suspense fallback={null}>
      <View />
      <ReadySignal />
    </Suspense>
  );
}

function AuthPage({ view }: { view: ComponentType }) {
  return (
    <SignedOutOnly>
      <Page view={view} />
    </SignedOutOnly>
  );
}

/** The dashboard signals readiness itself, once its layout is painted. */
function DashboardPage() {
  return (
    <Suspense fallback={null}>
      <views.Dashboard />
    </Suspense>
  );
}

function PageViewReporter() {
  const { pathname } = useLocation();
  useEffect(() => {
    sendVirtualPageview(pathname, pageTitle(pathname));
  }, [pathname]);
  return null;
}

export function AppRoutes() {
  return (
    <>
      <PageViewReporter />
      <Routes>
        <Route path="/signin" element={<AuthPage view={views.Signin} />} />
        <Route path="/signup/forgot" element={<AuthPage view={views.ForgotPassword} />} />
        <Route path="/signup/recover" element={<AuthPage view={views.UpdatePassword} />} />
        <Route path="/signup/finish" element={<AuthPage view={views.SignupFinish} />} />
        <Route path="/signup/verify" element={<AuthPage view={views.VerifyEmail} />} />
        <Route path="/redirect" element={<Page view={views.Redirect} />} />
        <Route path="/mobile" element={<Page view={views.Redirect} />} />
        <Route path="/mobile/*" element={<Page view={views.Redirect} />} />
        {/* Outranks the space routes for hand-over paths of up to four parts. */}
        <Route path="/mobile/:p1/:p2?/:p3?/:p4?" element={<Page view={views.Redirect} />} />
        <Route path="/signup/invite/:project/:invited?" element={<Page view={views.SignupInvite} />} />
        <Route path="/signup/user/p/:project/:invited?" element={<Page view={views.SignupUser} />} />
        <Route path="/signup/user/u/:user" element={<Page view={views.SignupUser} />} />
        <Route path="/signup/user/i/:invited" element={<Page view={views.SignupUser} />} />
        <Route path="/signup/user/" element={<Page view={views.SignupUser} />} />
        <Route path="/meetingroom/:meetingroom" element={<Page view={views.MeetingRoom} />} />
        <Route path="/share/media/:fileId" element={<Page view={views.ShareMedia} />} />
        <Route path="/share/doc/:docId" element={<Page view={views.ShareDoc} />} />
        <Route path="/doceditor/:docId?" element={<Page view={views.DocEditorPage} />} />
        <Route path="/chats/:chatid?" element={<DashboardPage />} />
        <Route path="/:project/:category?/:id?/d/:id2" element={<DashboardPage />} />
        <Route
          path="/:project/:category?/:id?/:id2?"
          element={
            <SignedInOnly>
              <DashboardPage />
            </SignedInOnly>
          }
        />
        <Route path="/" element={<RootRedirect />} />
        {/* An address no route knows would leave a blank page behind the loading screen. */}
        <Route path="*" element={<KeepQueryNavigate to="/" />} />
      </Routes>
    </>
  );
}
