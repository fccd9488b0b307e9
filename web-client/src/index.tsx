import { createRoot } from 'react-dom/client';
import { App } from 'src/components/App';
import { handleChunkLoadErrors } from 'src/utils/startup/chunk-errors';
import { silenceConsole } from 'src/utils/startup/console';
import { installIdleCallbackPolyfill, runWhenIdle } from 'src/utils/startup/idle-callback';
import { initTranslations } from 'src/utils/startup/i18n';
import { beginStartUp } from 'src/utils/startup/start-up';
import { initializeAnalytics, initializeSentry } from 'src/utils/startup/telemetry';
import { applyInitialTheme } from 'src/utils/startup/theme';
import 'src/tessel/themes/tokens.css';

// Start-up, in this order; the first five steps run before anything is rendered.
silenceConsole();
installIdleCallbackPolyfill();
handleChunkLoadErrors();
initializeSentry();
applyInitialTheme();
runWhenIdle(initializeAnalytics, 3000);
initTranslations();

const container = document.getElementById('root');
if (!container) {
  throw new Error('Root element not found');
}
// Before the first render: the route's code and first data need not wait for the loading screen.
const startUp = beginStartUp();
createRoot(container).render(<App startUp={startUp} />);
