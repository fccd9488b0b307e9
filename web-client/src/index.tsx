import { createRoot } from 'react-dom/client';
import { App } from 'src/components/App';

const container = document.getElementById('root');
if (!container) {
  throw new Error('Root element not found');
}
createRoot(container).render(<App />);
