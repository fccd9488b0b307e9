// The routed root view. For now it only shows the product frame; routes come with the client
// foundation.
export function App() {
  return (
    <main data-testid="app-root">
      <h1>Quorvane</h1>
      <p>Tasks, chats, meetings, documents and files for your team.</p>
    </main>
  );
}
